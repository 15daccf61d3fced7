// Data objects as other programs drag them: a list of files (CF_HDROP) as
// Explorer offers it, or a text as a browser does.
#pragma once

#include <windows.h>

#include <objidl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/win/com_object.h"
#include "app/win/handle.h"

namespace test {

class DragData final : public win::ComObject<IDataObject> {
 public:
  // The files, or with `as_text` a text of the same names instead.
  static win::ComPtr<IDataObject> make(std::vector<std::wstring> paths, bool as_text = false) {
    win::ComPtr<IDataObject> data;
    data.Attach(new DragData(std::move(paths), as_text));
    return data;
  }

  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (!format || !medium) return E_POINTER;
    if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = as_text_ ? text_global() : hdrop_global();
    medium->pUnkForRelease = nullptr;
    return medium->hGlobal ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
    if (!format) return E_POINTER;
    const CLIPFORMAT offered = as_text_ ? CLIPFORMAT{CF_UNICODETEXT} : CLIPFORMAT{CF_HDROP};
    if (format->cfFormat != offered || !(format->tymed & TYMED_HGLOBAL) ||
        format->dwAspect != DVASPECT_CONTENT)
      return DV_E_FORMATETC;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    if (out) out->ptd = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override {
    if (direction != DATADIR_GET) return E_NOTIMPL;
    FORMATETC format{as_text_ ? CLIPFORMAT{CF_UNICODETEXT} : CLIPFORMAT{CF_HDROP}, nullptr,
                     DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    return SHCreateStdEnumFmtEtc(1, &format, formats);
  }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }

 private:
  DragData(std::vector<std::wstring> paths, bool as_text)
      : paths_(std::move(paths)), as_text_(as_text) {}

  // The names one after another, each ending in a zero, and one more zero.
  std::wstring joined() const {
    std::wstring list;
    for (const std::wstring& path : paths_) list += path + L'\0';
    return list + L'\0';
  }
  HGLOBAL hdrop_global() const {
    const std::wstring list = joined();
    const std::size_t bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
    const HGLOBAL global = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    if (!global) return nullptr;
    auto* files = static_cast<DROPFILES*>(GlobalLock(global));
    files->pFiles = sizeof(DROPFILES);
    files->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(files) + sizeof(DROPFILES), list.data(),
                list.size() * sizeof(wchar_t));
    GlobalUnlock(global);
    return global;
  }
  HGLOBAL text_global() const {
    std::wstring text;
    for (const std::wstring& path : paths_) text += path + L"\r\n";
    const HGLOBAL global = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    if (!global) return nullptr;
    std::memcpy(GlobalLock(global), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(global);
    return global;
  }

  std::vector<std::wstring> paths_;
  bool as_text_ = false;
};

}  // namespace test
