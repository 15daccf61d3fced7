/*
 * Copies what it can of the clipboard, replaces it with a text, and later puts the copies back.
 * Each step opens the clipboard and closes it again, so other programs can use it in between. The
 * sequence number that set_text returns ties the steps together: restore compares it with the
 * current one. storage_of decides how a format is copied, and the type of the copy decides how it
 * goes back. A handle changes owner when SetClipboardData succeeds; until then this code must free
 * it.
 */
#include "app/launch/clipboard.h"

#include <chrono>
#include <cstring>

#include "app/win/error.h"
#include "app/win/text.h"
#include "core/keys.h"

namespace clipboard {
namespace {

constexpr DWORD OPEN_RETRY_MS = 20;

std::unexpected<std::string> failure(std::string text) { return std::unexpected(std::move(text)); }

std::string last_error_text() { return win::system_message(GetLastError()); }

// Closes the clipboard on every path that opened it.
class OpenedClipboard {
 public:
  // Opens nothing itself, so create it only after open() has succeeded; the destructor closes the
  // clipboard regardless.
  OpenedClipboard() = default;
  OpenedClipboard(const OpenedClipboard&) = delete;
  OpenedClipboard& operator=(const OpenedClipboard&) = delete;
  ~OpenedClipboard() { close(); }
};

// Owns a block until the clipboard accepts it. Set memory to null after a successful
// SetClipboardData, or the destructor frees a block the clipboard now owns.
struct GlobalFreeOnFailure {
  HGLOBAL memory;
  ~GlobalFreeOnFailure() {
    if (memory) GlobalFree(memory);
  }
};

// A locked global memory block, unlocked when it goes.
class Locked {
 public:
  explicit Locked(HGLOBAL memory) : memory_(memory), data_(GlobalLock(memory)) {}
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
  ~Locked() {
    if (data_) GlobalUnlock(memory_);
  }
  void* data() const { return data_; }

 private:
  HGLOBAL memory_;
  void* data_;
};

std::optional<std::vector<std::uint8_t>> read_memory(HANDLE data) {
  // GlobalSize gives 0 for an invalid or discarded block. It may also exceed what was asked for,
  // so the copy can carry extra bytes at its end.
  const SIZE_T size = GlobalSize(data);
  if (size == 0) return std::nullopt;
  const Locked locked(data);
  if (!locked.data()) return std::nullopt;
  const auto* bytes = static_cast<const std::uint8_t*>(locked.data());
  return std::vector<std::uint8_t>(bytes, bytes + size);
}

std::optional<MetaFilePicture> read_metafile_picture(HANDLE data) {
  if (GlobalSize(data) < sizeof(METAFILEPICT)) return std::nullopt;
  const Locked locked(data);
  if (!locked.data()) return std::nullopt;
  METAFILEPICT header;
  std::memcpy(&header, locked.data(), sizeof header);
  // The handle in the header belongs to the clipboard and goes with its contents, so the metafile
  // itself is duplicated and the header's handle is not kept.
  UniqueMetaFile copy(CopyMetaFileW(header.hMF, nullptr));
  if (!copy) return std::nullopt;
  return MetaFilePicture{header.mm, header.xExt, header.yExt, std::move(copy)};
}

// Asks for the entry count first, then sizes the buffer: 256 colours take 8 + 256 * 4 = 1032
// bytes. A null result, also from a failed CreatePalette, makes read_format skip the format.
UniquePalette copy_palette(HPALETTE palette) {
  const UINT count = GetPaletteEntries(palette, 0, 0, nullptr);
  if (count == 0) return nullptr;
  // LOGPALETTE ends in a one-entry array that is really `count` long.
  std::vector<std::uint8_t> storage(sizeof(LOGPALETTE) + count * sizeof(PALETTEENTRY));
  auto* logical = reinterpret_cast<LOGPALETTE*>(storage.data());
  logical->palVersion = 0x300;
  logical->palNumEntries = static_cast<WORD>(count);
  if (GetPaletteEntries(palette, 0, count, logical->palPalEntry) != count) return nullptr;
  return UniquePalette(CreatePalette(logical));
}

// The open clipboard's data of one format, copied so that it outlives the
// clipboard's contents; nothing when it cannot be read.
std::optional<EntryData> read_format(UINT format) {
  const Storage storage = storage_of(format);
  if (storage == Storage::unsaved) return std::nullopt;
  const HANDLE data = GetClipboardData(format);
  if (!data) return std::nullopt;
  switch (storage) {
    case Storage::memory:
      if (auto bytes = read_memory(data)) return EntryData(std::move(*bytes));
      return std::nullopt;
    case Storage::bitmap:
      if (UniqueBitmap copy(static_cast<HBITMAP>(CopyImage(data, IMAGE_BITMAP, 0, 0, 0))); copy)
        return EntryData(std::move(copy));
      return std::nullopt;
    case Storage::enh_metafile:
      if (UniqueEnhMetaFile copy(CopyEnhMetaFileW(static_cast<HENHMETAFILE>(data), nullptr)); copy)
        return EntryData(std::move(copy));
      return std::nullopt;
    case Storage::metafile_picture:
      if (auto picture = read_metafile_picture(data)) return EntryData(std::move(*picture));
      return std::nullopt;
    case Storage::palette:
      if (UniquePalette copy = copy_palette(static_cast<HPALETTE>(data)))
        return EntryData(std::move(copy));
      return std::nullopt;
    case Storage::unsaved:
      break;
  }
  return std::nullopt;
}

// Hands a GDI object to the open clipboard, which owns it from then on.
template <class Owner>
Result put_object(UINT format, Owner& object) {
  if (!SetClipboardData(format, object.get())) return failure(last_error_text());
  object.release();
  return {};
}

Result put_metafile_picture(UINT format, MetaFilePicture& picture) {
  GlobalFreeOnFailure memory{GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT))};
  if (!memory.memory) return failure(last_error_text());
  {
    // The inner scope unlocks the block before it is handed to the clipboard.
    const Locked locked(memory.memory);
    if (!locked.data()) return failure(NO_MEMORY_TEXT);
    const METAFILEPICT header{picture.mapping_mode, picture.x_ext, picture.y_ext,
                              picture.metafile.get()};
    std::memcpy(locked.data(), &header, sizeof header);
  }
  // Two things change hands here, the block and the metafile its header names, so both are given
  // up, and only after success.
  if (!SetClipboardData(format, memory.memory)) return failure(last_error_text());
  memory.memory = nullptr;
  picture.metafile.release();
  return {};
}

Result put_entry(ClipboardEntry& entry) {
  // A GDI object or metafile leaves the entry on success, so such an entry can be put back only
  // once. A type added to EntryData lands in the last branch, which needs get() and release().
  return std::visit(
      [&](auto& data) -> Result {
        using Data = std::decay_t<decltype(data)>;
        if constexpr (std::is_same_v<Data, std::vector<std::uint8_t>>)
          return put(entry.format, data);
        else if constexpr (std::is_same_v<Data, MetaFilePicture>)
          return put_metafile_picture(entry.format, data);
        else
          return put_object(entry.format, data);
      },
      entry.data);
}

// Puts the text and the exclusion formats on the open, empty clipboard.
Result put_text(std::string_view text) {
  const std::wstring wide = win::to_utf16(keys::with_crlf_line_ends(text));
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(wide.c_str());
  // The terminating zero is counted in: "ab" gives (2 + 1) * 2 = 6 bytes.
  if (auto put_unicode = put(CF_UNICODETEXT, {bytes, (wide.size() + 1) * sizeof(wchar_t)});
      !put_unicode)
    return put_unicode;
  constexpr DWORD ZERO = 0;
  for (const wchar_t* name : EXCLUSION_FORMATS) {
    const UINT format = RegisterClipboardFormatW(name);
    // A format that cannot be registered is left out and the text still goes through; a failed
    // put, in contrast, fails the whole call.
    if (format == 0) continue;
    if (auto put_zero = put(format, {reinterpret_cast<const std::uint8_t*>(&ZERO), sizeof ZERO});
        !put_zero)
      return put_zero;
  }
  return {};
}

}  // namespace

Storage storage_of(UINT format) {
  switch (format) {
    case CF_BITMAP:
    case CF_DSPBITMAP:
      return Storage::bitmap;
    case CF_ENHMETAFILE:
    case CF_DSPENHMETAFILE:
      return Storage::enh_metafile;
    case CF_METAFILEPICT:
    case CF_DSPMETAFILEPICT:
      return Storage::metafile_picture;
    case CF_PALETTE:
      return Storage::palette;
    case CF_OWNERDISPLAY:
      return Storage::unsaved;
    default:
      // The private range 0x200-0x2FF and the GDI-object range 0x300-0x3FF adjoin, so one test
      // covers both. Registered formats, from 0xC000 up, are treated as memory, as are CF_DIB and
      // CF_UNICODETEXT.
      if (format >= CF_PRIVATEFIRST && format <= CF_GDIOBJLAST) return Storage::unsaved;
      return Storage::memory;
  }
}

Result open(HWND owner, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!OpenClipboard(owner)) {
    // The time is checked only after a failed try, so even a limit of 0 gives one attempt.
    if (std::chrono::steady_clock::now() >= deadline) return failure(BUSY_TEXT);
    Sleep(OPEN_RETRY_MS);
  }
  return {};
}

void close() { CloseClipboard(); }

Result put(UINT format, std::span<const std::uint8_t> bytes) {
  // A movable block of 0 bytes comes back discarded and cannot be locked, so empty data gets one
  // byte.
  GlobalFreeOnFailure memory{GlobalAlloc(GMEM_MOVEABLE, bytes.empty() ? 1 : bytes.size())};
  if (!memory.memory) return failure(last_error_text());
  {
    const Locked locked(memory.memory);
    if (!locked.data()) return failure(NO_MEMORY_TEXT);
    if (!bytes.empty()) std::memcpy(locked.data(), bytes.data(), bytes.size());
  }
  if (!SetClipboardData(format, memory.memory)) return failure(last_error_text());
  memory.memory = nullptr;  // the clipboard's now
  return {};
}

std::expected<ClipboardSnapshot, std::string> snapshot(HWND owner) {
  if (auto opened = open(owner); !opened) return failure(opened.error());
  const OpenedClipboard opened;
  ClipboardSnapshot saved;
  // 0 starts the listing and also ends it. A format that cannot be read is left out without
  // failing the snapshot.
  for (UINT format = EnumClipboardFormats(0); format != 0; format = EnumClipboardFormats(format)) {
    if (auto data = read_format(format)) saved.entries.push_back({format, std::move(*data)});
  }
  return saved;
}

std::expected<DWORD, SetTextFailure> set_text(HWND owner, std::string_view text) {
  if (auto opened = open(owner); !opened)
    return std::unexpected(SetTextFailure{opened.error(), {}});
  bool emptied = false;
  const Result put_result = [&]() -> Result {
    const OpenedClipboard opened;
    // EmptyClipboard also makes the owner window the clipboard's owner, which SetClipboardData
    // relies on. After it the old contents are gone, and emptied lets the caller know that they
    // need putting back.
    if (!EmptyClipboard()) return failure(last_error_text());
    emptied = true;
    return put_text(text);
  }();
  // Read once the clipboard is closed, as a later look at it will see it.
  const DWORD sequence = GetClipboardSequenceNumber();
  if (put_result) return sequence;
  return std::unexpected(
      SetTextFailure{put_result.error(), emptied ? std::optional(sequence) : std::nullopt});
}

Result restore(HWND owner, ClipboardSnapshot snapshot, DWORD sequence,
               std::chrono::milliseconds busy_limit) {
  // If set_text gave 41 and the user has copied since, the number is no longer 41: the new
  // contents stay, and that counts as success. Checking before open() avoids a needless wait.
  if (GetClipboardSequenceNumber() != sequence) return {};
  if (auto opened = open(owner, busy_limit); !opened) return opened;
  const OpenedClipboard opened;
  // Somebody may have copied while the clipboard was busy; now that it is
  // held, nobody can.
  if (GetClipboardSequenceNumber() != sequence) return {};
  if (!EmptyClipboard()) return failure(last_error_text());
  // One format that will not go back must not keep the others off.
  for (ClipboardEntry& entry : snapshot.entries) put_entry(entry);
  return {};
}

}  // namespace clipboard
