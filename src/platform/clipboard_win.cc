// The Windows clipboard: the address as CF_TEXT in a movable, shareable global
// memory block, which belongs to the system once SetClipboardData took it.
#include <windows.h>

#include <string>

#include "platform/clipboard.h"

namespace orvane {

// A block prepare() made that put() never got to.
WinClipboard::~WinClipboard() {
  if (block_) GlobalFree(static_cast<HGLOBAL>(block_));
}

Clipboard::Result WinClipboard::prepare(std::string_view text) {
  if (block_) {
    GlobalFree(static_cast<HGLOBAL>(block_));
    block_ = nullptr;
  }
  const std::string copy(text);  // lstrcpyA needs the terminating NUL
  HGLOBAL hText = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, copy.size() + 1);  // 0x2002
  if (!hText) return Result::allocFailed;
  char* pText = static_cast<char*>(GlobalLock(hText));
  if (!pText) {
    GlobalFree(hText);
    return Result::lockFailed;
  }
  lstrcpyA(pText, copy.c_str());
  GlobalUnlock(hText);
  block_ = hText;
  return Result::ok;
}

Clipboard::Result WinClipboard::put() {
  if (!block_ || !OpenClipboard(nullptr)) return Result::openFailed;
  EmptyClipboard();
  HGLOBAL hText = static_cast<HGLOBAL>(block_);
  block_ = nullptr;
  const bool taken = SetClipboardData(CF_TEXT, hText) != nullptr;  // the block is the system's now
  CloseClipboard();
  if (!taken) GlobalFree(hText);
  return taken ? Result::ok : Result::openFailed;
}

}  // namespace orvane
