/*
 * Copies the open link's settings into the interface rows of the current copy, looked up by
 * catalogue name.
 */
#include "params/interface_link.h"

namespace params {
namespace {

void SetRow(ParameterStore& store, const char* name, int32_t value) {
  // A name the catalogue lacks is skipped. The signed value is stored bit for bit, so -1 becomes
  // 0xFFFFFFFF.
  if (const ParamDef* def = FindParam(name)) store.Set(*def, static_cast<uint32_t>(value));
}

}  // namespace

void ApplyInterfaceLink(ParameterStore& store, const devlink::InterfaceLinkFields& fields) {
  SetRow(store, "interface.type", fields.linkKind);
  // For a link without a serial line only the type changes; the baud and framing rows keep their
  // values.
  if (!fields.hasSerialLine) return;
  SetRow(store, "interface.baud", fields.baud);
  SetRow(store, "interface.data_bits", fields.dataBits);
  SetRow(store, "interface.parity", fields.parity);
  SetRow(store, "interface.stop_bits", fields.stopBits);
}

}  // namespace params
