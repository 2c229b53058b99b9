#include "settings/settings_file.h"

#include <QByteArrayList>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>

#include "common/code_page.h"
#include "common/text.h"
#include "platform/atomic_file.h"

namespace albumhound {
namespace {

// The values of a file by key. A line belongs to the key before its first
// "=": keys never hold "=", so this is the same as asking which line begins
// with key and "=". The first line of a key wins.
class SettingsLines {
 public:
  explicit SettingsLines(const QByteArray& text) {
    const char* p = text.constData();
    const char* const end = p + text.size();
    while (p < end) {
      const char* line_end = p;
      while (line_end < end && *line_end != '\r' && *line_end != '\n') {
        ++line_end;
      }
      Add(QByteArrayView(p, line_end));
      p = line_end;
      if (p < end && *p++ == '\r' && p < end && *p == '\n') ++p;
    }
  }

  const QByteArray* Find(const QByteArray& key) const {
    const auto it = values_.constFind(key);
    return it == values_.constEnd() ? nullptr : &it.value();
  }

  int Integer(const QByteArray& key) const {
    const QByteArray* value = Find(key);
    return value == nullptr ? 0 : TextToInt(*value);
  }

  void ReadFlag(const QByteArray& key, bool& field) const {
    if (const QByteArray* value = Find(key)) field = TextToInt(*value) == 1;
  }

  void ReadText(const QByteArray& key, QByteArray& field) const {
    if (const QByteArray* value = Find(key)) field = *value;
  }

 private:
  void Add(QByteArrayView line) {
    const qsizetype equals = line.indexOf('=');
    if (equals < 0) return;
    const QByteArray key = line.first(equals).toByteArray();
    if (!values_.contains(key)) {
      values_.insert(key, line.sliced(equals + 1).toByteArray());
    }
  }

  QHash<QByteArray, QByteArray> values_;
};

QByteArray ColumnKey(int column) {
  return QByteArrayLiteral("ColWidth") + QByteArray::number(column);
}

QByteArray ItemKey(int index) {
  return QByteArrayLiteral("item") + QByteArray::number(index);
}

class LineWriter {
 public:
  // A line break inside a value (the Exceptions field has several lines)
  // would end the line there and start one of its own: it becomes a blank,
  // which separates bypass entries as well.
  void Text(const char* key, const QByteArray& value) {
    out_ += key;
    out_ += '=';
    const qsizetype start = out_.size();
    out_ += value;
    for (qsizetype i = start; i < out_.size(); ++i) {
      if (out_[i] == '\r' || out_[i] == '\n') out_[i] = ' ';
    }
    out_ += "\r\n";
  }
  void Integer(const char* key, int value) {
    Text(key, QByteArray::number(value));
  }
  void Flag(const char* key, bool value) {
    Text(key, value ? QByteArrayLiteral("1") : QByteArrayLiteral("0"));
  }
  const QByteArray& bytes() const { return out_; }

 private:
  QByteArray out_;
};

// The old form: decimal numbers, each followed by "-", up to the first empty
// piece.
QByteArray DecodeNumberList(const QByteArray& value) {
  QByteArray password;
  for (const QByteArray& piece : value.split('-')) {
    if (piece.isEmpty()) break;
    password +=
        static_cast<char>((TextToInt(piece) ^ kPasswordScramble) & 0xFF);
  }
  return password;
}

}  // namespace

QByteArray EncodePassword(const QByteArray& password,
                          DataProtection& protection) {
  if (password.isEmpty()) return {};
  const std::optional<QByteArray> data = protection.Protect(password);
  return data ? data->toBase64() : QByteArray();
}

QByteArray DecodePassword(const QByteArray& value, DataProtection& protection) {
  if (value.isEmpty()) return {};
  if (value.contains('-')) return DecodeNumberList(value);
  const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
      value,
      QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return {};
  return protection.Unprotect(*decoded).value_or(QByteArray());
}

void LoadSettings(const QString& path, Settings& settings, ColumnWidths& widths,
                  HistoryList& history, DataProtection& protection) {
  const QFileInfo info(path);
  if (!info.exists() || info.isDir()) return;
  QByteArray text;
  // Only a regular file is read: a pipe or a device could block or never end.
  if (info.isFile()) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) text = file.readAll();
  }
  const SettingsLines lines(text);

  lines.ReadFlag("Filter", settings.Filter);
  lines.ReadFlag("MaxAlbumCheck", settings.MaxAlbumCheck);
  settings.MaxAlbum = lines.Integer("MaxAlbum");
  lines.ReadFlag("DefaultConnect", settings.DefaultConnect);
  lines.ReadText("Proxi", settings.Proxi);
  lines.ReadText("Port", settings.Port);
  lines.ReadText("User", settings.User);
  lines.ReadText("Bypass", settings.Bypass);
  const QByteArray* pass = lines.Find("Pass");
  settings.Pass =
      pass == nullptr ? QByteArray() : DecodePassword(*pass, protection);
  lines.ReadText("Font", settings.Font);
  settings.FontSize = lines.Integer("FontSize");
  lines.ReadFlag("Bold", settings.Bold);

  for (int column = 1; column <= 3; ++column) {
    const int width = lines.Integer(ColumnKey(column));
    if (width > 0) widths.SetWidth(column, width);
  }

  const int count = std::min(lines.Integer("ComboCount"), kMaxHistoryRead);
  history.Clear();
  for (int i = 0; i < count; ++i) {
    const QByteArray* item = lines.Find(ItemKey(i));
    history.Append(item == nullptr ? QString() : ToWide(*item));
  }

  // Keys added later: a file without them (or with nonsense) gives the
  // defaults, whatever the record held.
  const Settings defaults;
  // Files from before the web service knew only the CD database, and say
  // so with Source=0 once saved; a file without the line, or with nonsense
  // in it, gets the default.
  const QByteArray* source = lines.Find("Source");
  const int source_value = source != nullptr ? TextToInt(*source) : -1;
  if (source_value > 0 && source_value < kSearchSourceCount) {
    settings.Source = SearchSourceFromValue(source_value);
  } else if (source != nullptr && source->startsWith('0')) {
    settings.Source = SearchSource::kCdDatabase;
  } else {
    settings.Source = defaults.Source;
  }
  const QByteArray* url = lines.Find("MusicBrainzUrl");
  settings.MusicBrainzUrl = url == nullptr || url->trimmed().isEmpty()
                                ? defaults.MusicBrainzUrl
                                : *url;
  const QByteArray* rate = lines.Find("MusicBrainzRate");
  settings.MusicBrainzRate = rate == nullptr || TextToInt(*rate) < 1
                                 ? defaults.MusicBrainzRate
                                 : TextToInt(*rate);
  const QByteArray* contact = lines.Find("Contact");
  settings.Contact = contact == nullptr ? defaults.Contact : *contact;
  const QByteArray* gnudb = lines.Find("GnudbUrl");
  settings.GnudbUrl = gnudb == nullptr || gnudb->trimmed().isEmpty()
                          ? defaults.GnudbUrl
                          : *gnudb;
}

bool SaveSettings(const QString& path, const Settings& settings,
                  const ColumnWidths& widths, const HistoryList& history,
                  DataProtection& protection, QString* error) {
  LineWriter out;
  out.Flag("Filter", settings.Filter);
  out.Flag("MaxAlbumCheck", settings.MaxAlbumCheck);
  out.Integer("MaxAlbum", settings.MaxAlbum);
  out.Flag("DefaultConnect", settings.DefaultConnect);
  out.Text("Proxi", settings.Proxi);
  out.Text("Port", settings.Port);
  out.Text("User", settings.User);
  out.Text("Bypass", settings.Bypass);
  out.Text("Pass", EncodePassword(settings.Pass, protection));
  out.Text("Font", settings.Font);
  out.Integer("FontSize", settings.FontSize);
  out.Flag("Bold", settings.Bold);
  for (int column = 1; column <= 3; ++column) {
    out.Integer(ColumnKey(column).constData(), widths.Width(column));
  }
  const int count = std::min(history.Count(), 10);
  out.Integer("ComboCount", count);
  for (int i = 0; i < count; ++i) {
    out.Text(ItemKey(i).constData(), ToAnsi(history.Text(i)));
  }
  out.Integer("Source", static_cast<int>(settings.Source));
  out.Text("MusicBrainzUrl", settings.MusicBrainzUrl);
  out.Integer("MusicBrainzRate", settings.MusicBrainzRate);
  out.Text("Contact", settings.Contact);
  out.Text("GnudbUrl", settings.GnudbUrl);

  // It holds the proxy user and the protected password.
  AtomicWriteOptions options;
  options.new_file_mode = 0600;
  QString reason;
  if (!WriteFileAtomically(path, out.bytes(), &reason, options)) {
    if (error != nullptr) {
      *error =
          QStringLiteral("Cannot save the settings %1: %2").arg(path, reason);
    }
    return false;
  }
  return true;
}

}  // namespace albumhound
