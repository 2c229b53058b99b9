#include "app/captions.h"

#include <QByteArray>

#include "common/code_page.h"

namespace albumhound {
namespace {

QString From1251(const char* text) {
  static const CodePage kCyrillic(QByteArrayLiteral("windows-1251"));
  return kCyrillic.ToWide(QByteArray(text));
}

}  // namespace

QString ArtistCaption() { return From1251("\xC0\xF0\xF2\xE8\xF1\xF2"); }

QString AlbumCaption() { return From1251("\xC0\xEB\xFC\xE1\xEE\xEC"); }

std::array<QString, 4> ColumnCaptions() {
  return {From1251("\xC0\xF0\xF2\xE8\xF1\xF2 / \xC0\xEB\xFC\xE1\xEE\xEC / "
                   "\xD2\xF0\xE5\xEA"),
          From1251("\xB9"), From1251("\xC2\xF0\xE5\xEC\xFF"),
          From1251("\xC6\xE0\xED\xF0")};
}

}  // namespace albumhound
