// Key events: XLookupString gives Latin-1 bytes, the editor wants UTF-8.
#include "graphics/platform/x11/x11_keys.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <array>

namespace kit::ui
{

// The 8-byte buffer takes the event's text; several characters leave text empty and single false,
// and none leave text empty and single true.
X11Key LookupKey(XKeyEvent& event)
{
  std::array<char, 8> bytes {};
  KeySym keysym = NoSymbol;
  // XLookupString returns the number of bytes written; no compose state is kept between events.
  const int count = XLookupString(&event, bytes.data(), int(bytes.size()), &keysym, nullptr);
  X11Key key;
  key.keysym = keysym;
  key.single = count <= 1;
  if (count == 1) key.text = Latin1ToUtf8(static_cast<unsigned char>(bytes[0]));
  return key;
}

std::string Latin1ToUtf8(unsigned char byte)
{
  if (byte < 0x20 || (byte >= 0x7F && byte < 0xA0)) return {};
  // ASCII passes as one byte; é (0xE9) becomes 0xC3 0xA9.
  if (byte < 0x80) return std::string(1, char(byte));
  // Latin-1 is the first 256 code points: two bytes carry the top two bits and the low six.
  return { char(0xC0 | (byte >> 6)), char(0x80 | (byte & 0x3F)) };
}

// Keypad variants map to the same keys as the main block.
std::optional<EEntryKey> EntryKeyOf(KeySym keysym, bool control) noexcept
{
  switch (keysym)
  {
  case XK_Return:
  case XK_KP_Enter:
    return EEntryKey::kReturn;
  case XK_Escape:
    return EEntryKey::kEscape;
  case XK_BackSpace:
    return EEntryKey::kBackspace;
  case XK_Delete:
  case XK_KP_Delete:
    return EEntryKey::kDelete;
  case XK_Left:
  case XK_KP_Left:
    return EEntryKey::kLeft;
  case XK_Right:
  case XK_KP_Right:
    return EEntryKey::kRight;
  case XK_Home:
  case XK_KP_Home:
    return EEntryKey::kHome;
  case XK_End:
  case XK_KP_End:
    return EEntryKey::kEnd;
  case XK_a:
  case XK_A:
    // Without control, A is no editing key, so it comes back empty and the caller types it as
    // text.
    if (control) return EEntryKey::kSelectAll;
    return std::nullopt;
  default:
    return std::nullopt;
  }
}

// Any keysym outside these six directions and actions gives nothing, so keys such as Home or End
// do nothing in the menu.
std::optional<EMenuKey> MenuKeyOf(KeySym keysym) noexcept
{
  switch (keysym)
  {
  case XK_Up:
  case XK_KP_Up:
    return EMenuKey::kUp;
  case XK_Down:
  case XK_KP_Down:
    return EMenuKey::kDown;
  case XK_Left:
  case XK_KP_Left:
    return EMenuKey::kLeft;
  case XK_Right:
  case XK_KP_Right:
    return EMenuKey::kRight;
  case XK_Return:
  case XK_KP_Enter:
    return EMenuKey::kReturn;
  case XK_Escape:
    return EMenuKey::kEscape;
  default:
    return std::nullopt;
  }
}

} // namespace kit::ui
