// velcon-cli params: every parameter name with its block, slot, kind and range.
#include "cli/command.h"
#include "params/catalogue.h"
#include "params/value_text.h"

namespace {

// A parameter counts as written when it has a setting rule; Rule::None entries are still listed,
// but they show "(kept, never sent)" in text output and "written": false in JSON.
bool IsWritten(const params::ParamDef& def) {
  return def.rule != params::Rule::None;
}

int RunParams(cli::CliContext& context) {
  if (!context.Args().empty()) return context.UsageError("params takes no arguments", "params");
  if (context.Json()) {
    std::string list = "[";
    for (const params::ParamDef& def : params::Catalogue()) {
      // The list starts as "[", so a size above 1 means an object is already in it and a comma
      // must come first; the first entry gets none.
      if (list.size() > 1) list += ',';
      list += cli::JsonObject()
                  .Add("name", def.name)
                  .Add("block", def.block)
                  .Add("slot", def.slot)
                  .Add("kind", params::KindName(def.kind))
                  .Add("range", params::RangeText(def))
                  .Add("written", IsWritten(def))
                  .Str();
    }
    // AddRaw puts the built array in as it is, so "params" holds a JSON array and not a quoted
    // string.
    context.Print(cli::JsonObject().AddRaw("params", list + "]").Str());
    return cli::kExitDone;
  }
  for (const params::ParamDef& def : params::Catalogue()) {
    char line[160];
    // Columns are the name padded to 30, the block in width 3, the slot in brackets in width 2,
    // and the kind padded to 6; snprintf cuts any line longer than 159 characters.
    std::snprintf(line, sizeof line, "%-30s %3d[%2d]  %-6s  %s%s", std::string(def.name).c_str(),
                  def.block, def.slot, params::KindName(def.kind), params::RangeText(def).c_str(),
                  IsWritten(def) ? "" : "  (kept, never sent)");
    context.Print(line);
  }
  return cli::kExitDone;
}

}  // namespace

VELCON_CLI_COMMAND(params) = {
    "params", "params", "list every parameter name with block, slot, kind and range", &RunParams};
