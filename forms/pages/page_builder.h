#pragma once

#include <cstdint>
#include <string_view>

#include "forms/page_table.h"

namespace forms::pages {

// The block and slots of a parameter of the catalogue, for the control that shows it; unbound
// when the catalogue has no parameter of that name.
SlotBinding Bound(std::string_view param, uint32_t value = 0);

// Writes a page table box by box: each control goes on the next row of the current box, so a
// table reads in the order the page shows it. Controls without an id of their own (the labels
// the device never addresses) get private ids above every template id.
class PageBuilder {
 public:
  static constexpr int kFirstPrivateId = 5000;
  // Grid columns inside a box: a check box or radio spans all of them.
  static constexpr int kBoxColumns = 2;

  // Starts a group box in page column `column`.
  PageBuilder& Box(int id, const char* caption, int column);
  PageBuilder& Check(int id, const char* caption, SlotBinding bind, const char* tooltip = nullptr);
  // The first radio of a group starts it; the binding's value is the slot value of the button.
  PageBuilder& Radio(int id, const char* caption, SlotBinding bind, bool first,
                     const char* tooltip = nullptr);
  // A caption (none when caption is nullptr) and a decimal edit on one row, bound to the
  // catalogue parameter `param` and limited to its maximum.
  PageBuilder& Decimal(int labelId, const char* caption, int editId, std::string_view param,
                       const char* tooltip = nullptr);
  // The same for an edit the catalogue holds no parameter for.
  PageBuilder& Decimal(int labelId, const char* caption, int editId, SlotBinding bind,
                       uint32_t maximum, const char* tooltip = nullptr);
  // A caption and a drop-down list on one row.
  PageBuilder& Choice(int labelId, const char* caption, int listId, SlotBinding bind,
                      std::vector<const char*> items, const char* tooltip = nullptr);
  PageBuilder& Text(int labelId, const char* caption, int editId, ControlKind kind, int limit,
                    const char* tooltip = nullptr);
  PageBuilder& Label(int id, const char* caption);
  // A unit after the control of the row just added ("ms").
  PageBuilder& Unit(int id, const char* caption);
  PageBuilder& Button(int id, const char* caption, const char* tooltip = nullptr);
  // A control of the page's own kind, on a row of its own across the box.
  PageBuilder& Add(ControlSpec controlSpec);
  // The controls added since the box started are created disabled.
  PageBuilder& DisableBox();
  // The last `count` controls added are created disabled.
  PageBuilder& Disable(int count = 1);

  PageTable Take() { return std::move(table_); }

 private:
  ControlSpec& Place(ControlSpec controlSpec, int column, int span);
  int PrivateId() { return nextPrivateId_++; }

  PageTable table_;
  int box_ = 0;
  size_t boxStart_ = 0;
  int row_ = 0;
  int nextPrivateId_ = kFirstPrivateId;
};

}  // namespace forms::pages
