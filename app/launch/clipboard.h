// The clipboard side of pasting a text tile: the user's contents saved, the
// tile's text put in a form that clipboard history and monitors leave alone,
// and the saved contents put back unless somebody has copied something since.
// Runs on the text-send thread with the main window as the clipboard's owner.
#pragma once

#include <windows.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace clipboard {

// Registered formats put beside the text, each with a DWORD 0, so that
// history, cloud clipboard and monitors are asked to skip it.
inline constexpr std::array<const wchar_t*, 3> EXCLUSION_FORMATS = {
    L"ExcludeClipboardContentFromMonitorProcessing",
    L"CanIncludeInClipboardHistory",
    L"CanUploadToCloudClipboard",
};

inline constexpr char BUSY_TEXT[] = "クリップボードを開けませんでした(ほかのアプリが使っています)";
inline constexpr char NO_MEMORY_TEXT[] = "メモリを確保できませんでした";

// Owners of the GDI objects some formats hold: the clipboard frees its own
// objects when it is emptied, so a snapshot keeps copies.
struct GdiObjectDelete {
  void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
struct EnhMetaFileDelete {
  void operator()(HENHMETAFILE file) const { DeleteEnhMetaFile(file); }
};
struct MetaFileDelete {
  void operator()(HMETAFILE file) const { DeleteMetaFile(file); }
};
using UniqueBitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, GdiObjectDelete>;
using UniquePalette = std::unique_ptr<std::remove_pointer_t<HPALETTE>, GdiObjectDelete>;
using UniqueEnhMetaFile = std::unique_ptr<std::remove_pointer_t<HENHMETAFILE>, EnhMetaFileDelete>;
using UniqueMetaFile = std::unique_ptr<std::remove_pointer_t<HMETAFILE>, MetaFileDelete>;

// CF_METAFILEPICT: a memory block whose header points at a metafile.
struct MetaFilePicture {
  LONG mapping_mode = 0;
  LONG x_ext = 0;
  LONG y_ext = 0;
  UniqueMetaFile metafile;
};

// How the data of a format is held, and so how it is saved.
enum class Storage {
  memory,            // a global memory block: its bytes are copied
  bitmap,            // CF_BITMAP, CF_DSPBITMAP
  enh_metafile,      // CF_ENHMETAFILE, CF_DSPENHMETAFILE
  metafile_picture,  // CF_METAFILEPICT, CF_DSPMETAFILEPICT
  palette,           // CF_PALETTE
  // CF_OWNERDISPLAY (drawn by its owner, nothing to copy) and the private
  // and GDI-object ranges, whose handles mean something only inside the
  // program that put them.
  unsaved,
};
Storage storage_of(UINT format);

using EntryData = std::variant<std::vector<std::uint8_t>, UniqueBitmap, UniqueEnhMetaFile,
                               MetaFilePicture, UniquePalette>;

struct ClipboardEntry {
  UINT format = 0;
  EntryData data;
};

// In the order the clipboard listed the formats; empty is a valid snapshot.
struct ClipboardSnapshot {
  std::vector<ClipboardEntry> entries;
};

using Result = std::expected<void, std::string>;

// How long open() keeps trying while another program holds the clipboard.
inline constexpr std::chrono::milliseconds OPEN_TIME_LIMIT{500};

// Retries every 20 ms until the limit after the first try.
Result open(HWND owner, std::chrono::milliseconds limit = OPEN_TIME_LIMIT);
void close();
// Puts the bytes as a memory format on the open clipboard.
Result put(UINT format, std::span<const std::uint8_t> bytes);

std::expected<ClipboardSnapshot, std::string> snapshot(HWND owner);

// A failed text put. When the clipboard had been emptied before the failure,
// sequence is its number afterwards, so that the user's contents can still
// be put back.
struct SetTextFailure {
  std::string text;
  std::optional<DWORD> sequence;
};
// Gives the clipboard's sequence number once the text is on it.
std::expected<DWORD, SetTextFailure> set_text(HWND owner, std::string_view text);

// Puts the snapshot back, but only while the clipboard's sequence number is
// still the given one: whatever was copied since stays. The program that was
// pasted into may still be reading a large text, so the caller says how long
// a busy clipboard is waited for.
Result restore(HWND owner, ClipboardSnapshot snapshot, DWORD sequence,
               std::chrono::milliseconds busy_limit = OPEN_TIME_LIMIT);

}  // namespace clipboard
