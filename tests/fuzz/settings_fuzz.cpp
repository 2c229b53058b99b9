// LoadSettings on arbitrary bytes, password forms among them.
//
// Byte 0 picks the system code page (bit 0: windows-1251, else UTF-8); the
// rest is the settings file. The password key is a fixed one, so that seeds
// can hold passwords protected with it.
//
// Checked: what was read is saved and read back the same (settings, column
// widths; the history once its texts went through the code page); a
// password that decodes is encoded and decoded back to itself.

#include <sodium.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>

#include "common/code_page.h"
#include "common/string_history_list.h"
#include "platform/data_protection.h"
#include "settings/column_widths.h"
#include "settings/settings.h"
#include "settings/settings_file.h"
#include "tests/fuzz/fuzz_support.h"

namespace albumhound::fuzz {
namespace {

class Widths final : public ColumnWidths {
 public:
  int Width(int column) const override {
    return column >= 0 && column < 4 ? widths_[column] : 0;
  }
  void SetWidth(int column, int width) override {
    if (column >= 0 && column < 4) widths_[column] = width;
  }
  bool operator==(const Widths& other) const {
    return widths_ == other.widths_;
  }

 private:
  std::array<int, 4> widths_{0, 40, 40, 60};
};

struct Loaded {
  Settings settings;
  Widths widths;
  StringHistoryList history;
};

SodiumDataProtection& Protection() {
  static SodiumDataProtection* protection = [] {
    const QString folder = ScratchDir() + QStringLiteral("/key");
    auto* made = new SodiumDataProtection(folder);
    // The same key as tools/make_fuzz_seeds uses: byte i is i.
    QByteArray key(crypto_secretbox_KEYBYTES, '\0');
    for (int i = 0; i < key.size(); ++i) key[i] = static_cast<char>(i);
    Check(QDir().mkpath(folder), "key folder");
    QFile::setPermissions(folder, QFileDevice::ReadOwner |
                                      QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner);
    WriteFile(made->KeyFilePath(), key);
    QFile::setPermissions(made->KeyFilePath(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return made;
  }();
  return *protection;
}

void Load(const QString& path, Loaded& out) {
  LoadSettings(path, out.settings, out.widths, out.history, Protection());
}

void Save(const QString& path, const Loaded& in) {
  Check(SaveSettings(path, in.settings, in.widths, in.history, Protection()),
        "save settings");
}

}  // namespace
}  // namespace albumhound::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace albumhound;
  using namespace albumhound::fuzz;
  if (size == 0) return 0;
  SetCodePageForTesting((data[0] & 1) ? QByteArray("windows-1251")
                                      : QByteArray("UTF-8"));
  const QByteArray file(reinterpret_cast<const char*>(data) + 1,
                        static_cast<qsizetype>(size - 1));
  const QString input = ScratchDir() + QStringLiteral("/input.ini");
  const QString saved = ScratchDir() + QStringLiteral("/saved.ini");
  WriteFile(input, file);

  Loaded first, second, third;
  Load(input, first);
  Save(saved, first);
  Load(saved, second);
  Check(second.settings == first.settings, "settings round trip");
  Check(second.widths == first.widths, "column widths round trip");
  Save(saved, second);
  Load(saved, third);
  Check(third.history.Entries() == second.history.Entries(),
        "history round trip");

  // Every piece of the input as a "Pass" value of its own.
  Pieces pieces(data + 1, size - 1);
  while (!pieces.AtEnd()) {
    const QByteArray password = DecodePassword(pieces.Next(), Protection());
    if (password.isEmpty()) continue;
    const QByteArray encoded = EncodePassword(password, Protection());
    Check(!encoded.isEmpty(), "password not protected");
    Check(DecodePassword(encoded, Protection()) == password,
          "password round trip");
  }
  return 0;
}
