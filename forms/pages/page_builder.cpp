/*
 * Turns a chain of calls into a page table, one ControlSpec per control, each stamped with the
 * current box id, a grid row, a column and a column span. Box opens a group and resets the row
 * count. Every row method places its controls through Place and then moves to the next row, while
 * Unit steps back one row to add a third column. Disable and DisableBox only mark controls already
 * added, so they must follow the controls they target.
 */
#include "forms/pages/page_builder.h"

#include "params/catalogue.h"

namespace forms::pages {

// On a miss the default SlotBinding comes back, so the control is still built but bound to
// nothing.
SlotBinding Bound(std::string_view param, uint32_t value) {
  const params::ParamDef* def = params::FindParam(param);
  if (!def) return {};
  return {.block = def->block, .slot = def->slot, .value = value, .row = def};
}

ControlSpec& PageBuilder::Place(ControlSpec controlSpec, int column, int span) {
  controlSpec.box = box_;
  controlSpec.row = row_;
  controlSpec.column = column;
  controlSpec.span = span;
  table_.push_back(std::move(controlSpec));
  return table_.back();
}

PageBuilder& PageBuilder::Box(int id, const char* caption, int column) {
  // The group box is pushed directly rather than through Place, so it keeps default box and row
  // fields; an id of 0 draws a private id.
  table_.push_back({.id = id ? id : PrivateId(),
                    .kind = ControlKind::kGroupBox,
                    .caption = caption,
                    .column = column});
  box_ = table_.back().id;
  // boxStart_ is the index just past the group box, so DisableBox disables the box's content but
  // leaves the group box itself enabled.
  boxStart_ = table_.size();
  row_ = 0;
  return *this;
}

PageBuilder& PageBuilder::Check(int id, const char* caption, SlotBinding bind,
                                const char* tooltip) {
  Place({.id = id,
         .kind = ControlKind::kCheckBox,
         .caption = caption,
         .tooltip = tooltip,
         .bind = bind},
        0, kBoxColumns);
  ++row_;
  return *this;
}

PageBuilder& PageBuilder::Radio(int id, const char* caption, SlotBinding bind, bool first,
                                const char* tooltip) {
  Place({.id = id ? id : PrivateId(),
         .kind = ControlKind::kRadio,
         .caption = caption,
         .tooltip = tooltip,
         .bind = bind,
         .firstOfGroup = first},
        0, kBoxColumns);
  ++row_;
  return *this;
}

PageBuilder& PageBuilder::Decimal(int labelId, const char* caption, int editId,
                                  std::string_view param, const char* tooltip) {
  const params::ParamDef* def = params::FindParam(param);
  // The catalogue is searched here and again in Bound; a missing name yields both an unbound edit
  // and a maximum of 0.
  return Decimal(labelId, caption, editId, Bound(param), def ? def->max : 0, tooltip);
}

PageBuilder& PageBuilder::Decimal(int labelId, const char* caption, int editId, SlotBinding bind,
                                  uint32_t maximum, const char* tooltip) {
  // Without a caption no label is placed and no private id is used, but the edit still sits in
  // column 1.
  if (caption)
    Place({.id = labelId ? labelId : PrivateId(), .kind = ControlKind::kLabel, .caption = caption},
          0, 1);
  Place({.id = editId,
         .kind = ControlKind::kDecimal,
         .tooltip = tooltip,
         .bind = bind,
         .maximum = maximum},
        1, 1);
  ++row_;
  return *this;
}

PageBuilder& PageBuilder::Choice(int labelId, const char* caption, int listId, SlotBinding bind,
                                 std::vector<const char*> items, const char* tooltip) {
  Place({.id = labelId ? labelId : PrivateId(), .kind = ControlKind::kLabel, .caption = caption}, 0,
        1);
  Place({.id = listId,
         .kind = ControlKind::kChoice,
         .tooltip = tooltip,
         .bind = bind,
         .items = std::move(items)},
        1, 1);
  ++row_;
  return *this;
}

PageBuilder& PageBuilder::Text(int labelId, const char* caption, int editId, ControlKind kind,
                               int limit, const char* tooltip) {
  Place({.id = labelId ? labelId : PrivateId(), .kind = ControlKind::kLabel, .caption = caption}, 0,
        1);
  Place({.id = editId, .kind = kind, .tooltip = tooltip, .limit = limit}, 1, 1);
  ++row_;
  return *this;
}

PageBuilder& PageBuilder::Label(int id, const char* caption) {
  Place({.id = id ? id : PrivateId(), .kind = ControlKind::kLabel, .caption = caption}, 0,
        kBoxColumns);
  ++row_;
  return *this;
}

PageBuilder& PageBuilder::Unit(int id, const char* caption) {
  // Returns to the row the previous call filled. For example, after Decimal on row 3 row_ is 4, so
  // the unit lands on row 3, column 2, and row_ goes back to 4.
  --row_;
  Place({.id = id ? id : PrivateId(), .kind = ControlKind::kLabel, .caption = caption}, 2, 1);
  ++row_;
  return *this;
}

PageBuilder& PageBuilder::Button(int id, const char* caption, const char* tooltip) {
  Place({.id = id, .kind = ControlKind::kButton, .caption = caption, .tooltip = tooltip}, 0,
        kBoxColumns);
  ++row_;
  return *this;
}

PageBuilder& PageBuilder::Add(ControlSpec controlSpec) {
  Place(std::move(controlSpec), 0, kBoxColumns);
  ++row_;
  return *this;
}

PageBuilder& PageBuilder::DisableBox() {
  // Called before any Box, boxStart_ is 0 and every control in the table is marked.
  for (size_t i = boxStart_; i < table_.size(); ++i) table_[i].disabled = true;
  return *this;
}

PageBuilder& PageBuilder::Disable(int count) {
  // Walks back from the newest control. A count of 0 or less marks nothing, and a count larger
  // than the table stops at its first entry. Labels count too: a captioned Decimal adds two
  // controls.
  for (auto it = table_.rbegin(); it != table_.rend() && count > 0; ++it, --count)
    it->disabled = true;
  return *this;
}

}  // namespace forms::pages
