#include "app/props/props.h"

#include "app/dialogs/unbuilt.h"

namespace props {

PropsResult open(HWND owner, const model::Item&, const PropsContext&) {
  dialog::report_unbuilt(owner);
  return std::nullopt;
}

}  // namespace props
