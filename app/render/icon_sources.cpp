// The icon of each kind of tile and the stock icons of the kinds, asked of the
// shell and turned into premultiplied pixels. Failures give no image: the
// painter then shows the kind's stock icon.
#include <shlobj.h>
#include <shobjidl.h>
#include <wincodec.h>
#include <windows.h>

#include <cwchar>
#include <memory>
#include <type_traits>

#include "app/render/icons.h"
#include "app/render/image_wic.h"
#include "app/win/util.h"
#include "app/win/text.h"
#include "core/shell.h"

namespace icons {

namespace {

// unique_ptr skips the deleter for a null pointer, so an owner can wrap whatever handle a call
// returned before its result is checked.
struct IconDeleter {
  void operator()(HICON icon) const { DestroyIcon(icon); }
};
using IconOwner = std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter>;

// GetImage hands its bitmap over to the caller, so each one must end in DeleteObject.
struct BitmapDeleter {
  void operator()(HBITMAP bitmap) const { DeleteObject(bitmap); }
};
using BitmapOwner = std::unique_ptr<std::remove_pointer_t<HBITMAP>, BitmapDeleter>;

// The shell takes icon sides as 16-bit words (SHDefExtractIconW) or ints.
bool shell_size(std::uint32_t size) { return size > 0 && size <= 0xFFFF; }

// extract_icon and stock_icon meet here, the first after expanding %VAR% references, the second
// with the shell's own path.
std::optional<Image> extract_icon_wide(const std::wstring& file, std::int32_t index,
                                       std::uint32_t size) {
  // The last argument of SHDefExtractIconW packs two sides, the large icon's in the low word and
  // the small one's in the high word. A size of 65536 would ask for a large side of 0 and a small
  // side of 1.
  if (!shell_size(size)) return std::nullopt;
  HICON large = nullptr;
  const HRESULT hr = SHDefExtractIconW(file.c_str(), index, 0, &large, nullptr, size);
  const IconOwner icon(large);
  // The null test matters apart from the result: S_FALSE, for a file without that icon, passes
  // FAILED.
  if (FAILED(hr) || !icon) return std::nullopt;
  const auto factory = wic::factory();
  win::ComPtr<IWICBitmap> bitmap;
  if (!factory || FAILED(factory->CreateBitmapFromHICON(icon.get(), &bitmap))) return std::nullopt;
  return to_pbgra_pixels(bitmap.Get());
}

// The target of such a tile is an item id list written as hex. The decoded bytes must stay alive
// until SHCreateItemFromIDList returns, since the cast pointer refers into them.
std::optional<Image> shell_item_image(const std::string& target, std::uint32_t size) {
  const auto id_list = model::pidl_from_hex(target);
  if (!id_list) return std::nullopt;
  win::ComPtr<IShellItemImageFactory> factory;
  if (FAILED(SHCreateItemFromIDList(reinterpret_cast<PCIDLIST_ABSOLUTE>(id_list->data()),
                                    IID_PPV_ARGS(&factory))))
    return std::nullopt;
  return shell_image(factory.Get(), size);
}

std::optional<Image> system_image(const std::string& target, std::uint32_t size) {
  const auto source = system_icon_source(shell::system_action_index(target));
  if (!source) return std::nullopt;
  const std::string file = system32_path(source->file);
  // Tests whether an index is present, not its value, so index 0 still picks the first icon;
  // without an index the shell draws the file as an item.
  if (source->index) return extract_icon(file, *source->index, size);
  return parsing_name_image(file, size);
}

std::optional<Image> special_folder_image(const std::string& target, std::uint32_t size) {
  const std::string_view path = shell::special_folder_path(shell::special_folder_from_key(target));
  if (path.empty()) return std::nullopt;
  return parsing_name_image(path, size);
}

std::optional<SHSTOCKICONID> stock_icon_id(std::uint8_t kind) {
  const auto stock = stock_icon_of(kind);
  if (!stock) return std::nullopt;
  switch (*stock) {
    case StockIcon::application:
      return SIID_APPLICATION;
    case StockIcon::document:
      return SIID_DOCNOASSOC;
    case StockIcon::folder:
      return SIID_FOLDER;
    case StockIcon::world:
      return SIID_WORLD;
  }
  // Reached only by a value that is none of the four enumerators.
  return std::nullopt;
}

// Accepts text whose surrogates all come in pairs, high half first: D83D DE00 passes, while DE00
// D83D or a D83D at the very end fails. Empty text passes.
bool valid_utf16(std::wstring_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // Steps over the low half, which the next turn would otherwise reject as unpaired.
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

std::optional<std::wstring> environment_variable(const wchar_t* name) {
  // Asked with no buffer, the call counts the closing zero; asked with one that is large enough,
  // it does not. For C:\Windows the first answer is 11 and the second 10, so the resize below
  // drops the zero.
  std::wstring value(GetEnvironmentVariableW(name, nullptr, 0), L'\0');
  if (value.empty()) return std::nullopt;  // unset
  const DWORD length =
      GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
  // A value that grew returns the larger size it now needs, with the buffer not filled.
  if (length >= value.size()) return std::nullopt;  // changed between the calls
  value.resize(length);
  return value;
}

}  // namespace

std::optional<Image> extract_icon(std::string_view file, std::int32_t index, std::uint32_t size) {
  // Icon locations keep the %VAR% references that the icon dialog gives.
  return extract_icon_wide(win::to_utf16(util::expand_env(file)), index, size);
}

std::optional<Image> parsing_name_image(std::string_view name, std::uint32_t size) {
  win::ComPtr<IShellItemImageFactory> factory;
  if (FAILED(SHCreateItemFromParsingName(win::to_utf16(name).c_str(), nullptr,
                                         IID_PPV_ARGS(&factory))))
    return std::nullopt;
  return shell_image(factory.Get(), size);
}

std::optional<Image> factory_image(IShellItemImageFactory* factory, std::uint32_t size) {
  if (!factory || !shell_size(size)) return std::nullopt;
  const int side = static_cast<int>(size);
  HBITMAP handle = nullptr;
  // Icons only, so a picture file gives its file type's icon and not a thumbnail.
  const HRESULT hr = factory->GetImage(SIZE{side, side}, SIIGBF_ICONONLY, &handle);
  const BitmapOwner bitmap(handle);
  if (FAILED(hr) || !bitmap) return std::nullopt;
  const auto wic_factory = wic::factory();
  win::ComPtr<IWICBitmap> wic_bitmap;
  // Declares the colours as already multiplied by alpha. Read as straight alpha, they would be
  // multiplied again on conversion: half-clear white, stored as 128, would darken to 64.
  if (!wic_factory || FAILED(wic_factory->CreateBitmapFromHBITMAP(
                          bitmap.get(), nullptr, WICBitmapUsePremultipliedAlpha, &wic_bitmap)))
    return std::nullopt;
  win::ComPtr<IWICBitmapSource> source;
  if (FAILED(wic_bitmap.As(&source))) return std::nullopt;
  auto image = to_pbgra_pixels(source.Get());
  // A picture with nothing in it is no icon: the tile's stock icon is better.
  if (image && is_blank(*image)) return std::nullopt;
  return image;
}

std::optional<Image> shell_image(IShellItemImageFactory* factory, std::uint32_t size) {
  auto image = factory_image(factory, size);
  if (!image) return std::nullopt;
  const auto side = content_extent(*image);
  // A second request is worth making only for a side below the asked one.
  if (!side || *side >= size) return image;
  // A small icon drawn inside a frame of the asked size: ask for the icon at
  // its own size, unless that answer is framed as well.
  auto smaller = factory_image(factory, *side);
  // At a size of 256 with a 48 pixel icon inside, the second request is for 48. If that fails or
  // is framed too, the 256 image stands; there is no third request.
  if (!smaller || content_extent(*smaller)) return image;
  return smaller;
}

std::optional<Image> item_icon(const model::Item& tile, std::uint32_t size) {
  using model::ItemKind;
  // A tile's own icon rules out its target's: when it cannot be extracted the result is none, with
  // no fall back to the kinds below.
  if (tile.icon) return extract_icon(tile.icon->file, tile.icon->index, size);
  switch (tile.kind) {
    case ItemKind::app:
    case ItemKind::file:
    case ItemKind::folder:
      // The target as the launcher runs it, %VAR% references expanded.
      return parsing_name_image(util::expand_env(tile.target), size);
    case ItemKind::shell_item:
      return shell_item_image(tile.target, size);
    case ItemKind::control_panel:
      return parsing_name_image(shell::CONTROL_PANEL_PATH, size);
    case ItemKind::system:
      return system_image(tile.target, size);
    case ItemKind::special_folder:
      return special_folder_image(tile.target, size);
    default:  // url, keys, text and the older Windows-function kinds
      return std::nullopt;
  }
}

std::optional<Image> stock_icon(std::uint8_t kind, std::uint32_t size) {
  const auto id = stock_icon_id(kind);
  if (!id) return std::nullopt;
  SHSTOCKICONINFO info{};
  // The shell checks this size and refuses the call when it is not set.
  info.cbSize = sizeof info;
  // Asks only for the file and index, so no icon handle comes back to be destroyed, and the icon
  // can be extracted at the size wanted here.
  if (FAILED(SHGetStockIconInfo(*id, SHGSI_ICONLOCATION, &info))) return std::nullopt;
  const std::wstring path(info.szPath, wcsnlen(info.szPath, MAX_PATH));
  return extract_icon_wide(path, info.iIcon, size);
}

std::string system32_path(std::string_view text) {
  const auto value = environment_variable(L"SystemRoot");
  // A lone surrogate has no UTF-8 form, so such a value is replaced by the default folder before
  // any conversion.
  const std::string root =
      value && valid_utf16(*value) ? win::to_utf8(*value) : std::string("C:\\Windows");
  return with_system_root(text, root);
}

}  // namespace icons
