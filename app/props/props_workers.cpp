// The workers of the target field's buttons: a shortcut read into a tile,
// and a page asked for its title and icon.
#include <windows.h>

#include "app/props/props_state.h"
#include "app/window/shell_link.h"
#include "app/web/page_info.h"

namespace props {

void shortcut_thread(std::string lnk_path, std::filesystem::path files_folder,
                     dialog::SharedLink link, std::uint32_t generation) {
  (void)CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // An unreadable shortcut gives the plain tile of the .lnk itself.
  model::Item tile = util::item_from_path(lnk_path, false, files_folder);
  post_answer(link, WM_APP_PROPS_ITEM_RESOLVED, ItemResolved{generation, std::move(tile)},
              files_folder);
}

void page_info_thread(std::string url, std::filesystem::path files_folder,
                      dialog::SharedLink link, std::uint32_t generation) {
  (void)CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // The worker fetches what the user typed; the fetch normalises it again.
  web::PageInfo info = web::fetch_page_info(url, files_folder);
  post_answer(link, WM_APP_PROPS_PAGE_INFO,
              PageInfoAnswer{std::move(url), generation, std::move(info.title),
                             std::move(info.icon_file), info.page_loaded},
              files_folder);
}

}  // namespace props
