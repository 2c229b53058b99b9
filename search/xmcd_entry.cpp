/*
 * Turns the answer of a CDDB read into album data in two steps that share no state: ReadCddbAnswer
 * splits the status line from the entry's bytes, and ReadXmcdEntry takes such bytes apart. The
 * second goes over the lines once, joining the values of each key and collecting the frame offsets
 * and the disc length from the comments. Only then does it unescape values, count the tracks and
 * work out their times, since a later line can still change them.
 */
#include "search/xmcd_entry.h"

#include <QStringDecoder>
#include <QStringList>
#include <algorithm>
#include <map>

namespace albumhound {
namespace {

constexpr int kFramesPerSecond = 75;

QString DecodeEntry(const QByteArray& text) {
  QStringDecoder utf8(QStringDecoder::Utf8);
  // The conversion runs when its result is assigned, so hasError() means something only after this
  // line.
  QString decoded = utf8.decode(text);
  if (!utf8.hasError()) return decoded;
  // Entries older than the UTF-8 protocol level came in Latin-1.
  return QString::fromLatin1(text);
}

// Works in a single pass, so an escaped backslash never joins the letter after it: two backslashes
// and an "n" give one backslash and an "n", not a line break. A backslash that ends the value or
// stands before some other character is kept.
QString Unescape(const QString& value) {
  QString out;
  out.reserve(value.size());
  for (qsizetype i = 0; i < value.size(); ++i) {
    const QChar c = value[i];
    if (c != u'\\' || i + 1 == value.size()) {
      out.append(c);
      continue;
    }
    const QChar next = value[++i];
    if (next == u'n') {
      out.append(u'\n');
    } else if (next == u't') {
      out.append(u'\t');
    } else if (next == u'\\') {
      out.append(u'\\');
    } else {
      out.append(c).append(next);
    }
  }
  return out;
}

// The number of a "#   150" line, or -1.
qint64 OffsetOf(QStringView comment) {
  const QStringView rest = comment.trimmed();
  if (rest.isEmpty()) return -1;
  bool ok = false;
  const qint64 n = rest.toLongLong(&ok);
  return ok && n >= 0 ? n : -1;
}

QString SecondsText(qint64 seconds) {
  return QString::number(seconds / 60) + u':' +
         QString::number(seconds % 60).rightJustified(2, u'0');
}

// Times from the table of contents, or none when it does not fit the tracks.
std::vector<qint64> TrackSeconds(const std::vector<qint64>& offsets,
                                 qint64 disc_seconds, size_t tracks) {
  // No tracks is refused here because begin() + 1 below needs at least one offset. The limit on
  // the length also keeps the product with 75 small.
  if (tracks == 0 || offsets.size() != tracks || disc_seconds <= 0 ||
      disc_seconds > kMaxDiscSeconds) {
    return {};
  }
  std::vector<qint64> ends(offsets.begin() + 1, offsets.end());
  ends.push_back(disc_seconds * kFramesPerSecond);
  std::vector<qint64> seconds;
  for (size_t i = 0; i < tracks; ++i) {
    if (ends[i] <= offsets[i]) return {};
    // Half a second is added to round to the nearest: from 150 to 21372 are 21222 frames, and
    // (21222 + 37) / 75 gives 283, shown as "4:43", where plain division would give 282.
    seconds.push_back((ends[i] - offsets[i] + kFramesPerSecond / 2) /
                      kFramesPerSecond);
  }
  return seconds;
}

}  // namespace

std::optional<XmcdEntry> ReadXmcdEntry(const QByteArray& text) {
  const QString decoded = DecodeEntry(text);
  std::map<QString, QString> values;  // joined, still escaped
  std::vector<qint64> offsets;
  qint64 disc_seconds = -1;
  bool in_offsets = false;
  for (QStringView line : QStringView(decoded).split(u'\n')) {
    if (line.endsWith(u'\r')) line.chop(1);
    if (line.startsWith(u'#')) {
      const QStringView comment = line.mid(1);
      if (in_offsets) {
        const qint64 offset = OffsetOf(comment);
        if (offset >= 0) {
          offsets.push_back(offset);
          continue;
        }
        // The first comment that is no offset ends the list and is still looked at below, as it
        // may be the "Disc length:" line itself.
        in_offsets = false;
      }
      const QStringView trimmed = comment.trimmed();
      if (trimmed.startsWith(u"Track frame offsets", Qt::CaseInsensitive)) {
        in_offsets = true;
        offsets.clear();
      } else if (trimmed.startsWith(u"Disc length:", Qt::CaseInsensitive)) {
        bool ok = false;
        const QStringView number =
            trimmed.mid(12).trimmed().split(u' ').value(0);
        const qint64 n = number.toLongLong(&ok);
        disc_seconds = ok ? n : -1;
      }
      continue;
    }
    in_offsets = false;
    const qsizetype equals = line.indexOf(u'=');
    if (equals <= 0) continue;
    // Unescaping waits until the parts are joined, for an escape may be split between two lines of
    // the same key.
    values[line.left(equals).trimmed().toString()] +=
        line.mid(equals + 1).toString();
  }

  const auto title_line = values.find(QStringLiteral("DTITLE"));
  if (title_line == values.end()) return std::nullopt;
  XmcdEntry entry;
  const QString dtitle = Unescape(title_line->second).trimmed();
  const qsizetype slash = dtitle.indexOf(QLatin1String(" / "));
  if (slash < 0) {
    entry.artist = entry.title = dtitle;
  } else {
    entry.artist = dtitle.left(slash).trimmed();
    entry.title = dtitle.mid(slash + 3).trimmed();
  }
  auto value = [&values](const char* key) {
    const auto it = values.find(QLatin1String(key));
    return it == values.end() ? QString() : Unescape(it->second).trimmed();
  };
  entry.year = value("DYEAR");
  entry.genre = value("DGENRE");

  int track_count = 0;
  // The map sorts TTITLE10 before TTITLE2, so the highest number is sought. Gaps count: TTITLE0
  // and TTITLE2 alone give three tracks, the second without a title.
  for (const auto& [key, unused] : values) {
    if (!key.startsWith(QLatin1String("TTITLE"))) continue;
    bool ok = false;
    const int n = key.mid(6).toInt(&ok);
    if (ok && n >= 0 && n < kMaxXmcdTracks) {
      track_count = std::max(track_count, n + 1);
    }
  }
  const std::vector<qint64> seconds =
      TrackSeconds(offsets, disc_seconds, size_t(track_count));
  qint64 total = 0;
  for (int n = 0; n < track_count; ++n) {
    XmcdTrack track;
    track.title = value(("TTITLE" + QByteArray::number(n)).constData());
    if (!seconds.empty()) {
      track.time = SecondsText(seconds[size_t(n)]);
      total += seconds[size_t(n)];
    }
    entry.tracks.push_back(std::move(track));
  }
  if (!seconds.empty()) entry.total_time = SecondsText(total);
  return entry;
}

CddbReadAnswer ReadCddbAnswer(const QByteArray& body) {
  CddbReadAnswer answer;
  qsizetype end = body.indexOf('\n');
  if (end < 0) end = body.size();
  const QByteArray first = body.left(end).trimmed();
  if (first.size() < 3) return answer;
  for (int i = 0; i < 3; ++i) {
    if (first[i] < '0' || first[i] > '9') return answer;
  }
  // Three digits must end the line or be followed by a blank: "2101 x" leaves the code at 0.
  if (first.size() > 3 && first[3] != ' ') return answer;
  answer.code = first.left(3).toInt();
  answer.message = DecodeEntry(first.mid(3).trimmed());
  if (answer.code != 210) return answer;
  qsizetype pos = end + 1;
  while (pos < body.size()) {
    qsizetype next = body.indexOf('\n', pos);
    if (next < 0) next = body.size();
    QByteArray line = body.mid(pos, next - pos);
    if (line.endsWith('\r')) line.chop(1);
    if (line == ".") {
      answer.entry = body.mid(end + 1, pos - end - 1);
      answer.complete = true;
      return answer;
    }
    pos = next + 1;
  }
  // The line "." never came, so what there is goes out with complete still false. Without a line
  // break in the body, end + 1 lies past its end and the entry is empty.
  answer.entry = body.mid(end + 1);
  return answer;
}

}  // namespace albumhound
