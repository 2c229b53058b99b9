/*
 * Turns the bytes of a gnudb web page into data by plain string searches, without an HTML parser.
 * ReadGnudbPage demands the results heading, then walks from one bold heading to the next and
 * keeps the hits whose category and disc id pass the two strict checks. NoticeText serves pages
 * without that heading and boils them down to one line. Both strip tags before they undo escapes,
 * so an escaped "&lt;b&gt;" ends as visible text and is not taken for markup.
 */
#include "search/gnudb_page.h"

#include <QRegularExpression>
#include <QStringList>

namespace albumhound {
namespace {

// Takes 1 to 20 letters: "rock" passes, "Rock" and an empty text do not. The value becomes part of
// later request URLs.
bool IsCategory(const QString& text) {
  if (text.isEmpty() || text.size() > 20) return false;
  for (QChar c : text) {
    if (c < u'a' || c > u'z') return false;
  }
  return true;
}

// Upper-case hex digits fail as well, so "920B810C" is no disc id here.
bool IsDiscId(const QString& text) {
  if (text.size() != 8) return false;
  for (QChar c : text) {
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
  }
  return true;
}

// The text after "`key`: " in `line`, up to the next ", " unless `last`.
QString Field(const QString& line, QLatin1String key, bool last) {
  // In "Tracks: 12, total time: 49:07, year: 2002" the key "total time" gives "49:07": only the
  // colon right after the key is skipped, later ones belong to the value. A missing key gives an
  // empty text.
  const qsizetype at = line.indexOf(key, 0, Qt::CaseInsensitive);
  if (at < 0) return QString();
  qsizetype start = at + key.size();
  if (start < line.size() && line[start] == u':') ++start;
  // The last field runs to the end of the line, so a genre may hold commas itself.
  qsizetype end = last ? line.size() : line.indexOf(u',', start);
  if (end < 0) end = line.size();
  return line.mid(start, end - start).trimmed();
}

// A "<" that is never closed swallows the rest of the text, and a ">" outside a tag is dropped
// too.
QString WithoutTags(const QString& text) {
  QString out;
  bool in_tag = false;
  for (QChar c : text) {
    if (c == u'<') {
      in_tag = true;
    } else if (c == u'>') {
      in_tag = false;
    } else if (!in_tag) {
      out.append(c);
    }
  }
  return out;
}

// The names of an "artist / title" heading.
void SplitHeading(const QString& heading, GnudbHit& hit) {
  // The first separator counts: "A / B / C" gives artist "A" and title "B / C". Without one both
  // names get the whole heading, so the word test can match it in either search mode.
  const qsizetype slash = heading.indexOf(QLatin1String(" / "));
  if (slash < 0) {
    hit.artist = hit.title = heading;
    return;
  }
  hit.artist = heading.left(slash).trimmed();
  hit.title = heading.mid(slash + 3).trimmed();
}

}  // namespace

QString UnescapeHtml(const QString& text) {
  QString out;
  out.reserve(text.size());
  qsizetype i = 0;
  while (i < text.size()) {
    const qsizetype semi =
        text[i] == u'&' ? text.indexOf(u';', i + 1) : qsizetype{-1};
    // The ";" must come within ten characters of the "&". In "Simon & Garfunkel; live" it is
    // eleven away, so the "&" is plain text.
    if (semi < 0 || semi - i > 10) {
      out.append(text[i++]);
      continue;
    }
    const QString name = text.mid(i + 1, semi - i - 1);
    char32_t code = 0;
    if (name.startsWith(u'#')) {
      bool ok = false;
      const uint n = name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive)
                         ? name.mid(2).toUInt(&ok, 16)
                         : name.mid(1).toUInt(&ok, 10);
      // Zero, surrogates and values above the Unicode range leave `code` at 0, which keeps the
      // escape as it was written.
      if (ok && n > 0 && n <= 0x10FFFF && (n < 0xD800 || n > 0xDFFF)) code = n;
    } else if (name == QLatin1String("amp")) {
      code = '&';
    } else if (name == QLatin1String("lt")) {
      code = '<';
    } else if (name == QLatin1String("gt")) {
      code = '>';
    } else if (name == QLatin1String("quot")) {
      code = '"';
    } else if (name == QLatin1String("apos")) {
      code = '\'';
    } else if (name == QLatin1String("nbsp")) {
      code = ' ';
    }
    // Copies just the "&" and goes on behind it, so an escape inside the supposed name is still
    // found: "&x&amp;" becomes "&x&".
    if (code == 0) {
      out.append(text[i++]);
      continue;
    }
    out.append(QString::fromUcs4(&code, 1));
    // Continues behind the escape and never reads its own output again, so "&amp;lt;" becomes
    // "&lt;" and not "<".
    i = semi + 1;
  }
  return out;
}

std::optional<GnudbPage> ReadGnudbPage(const QByteArray& bytes) {
  const QString page = QString::fromUtf8(bytes);
  // At most 15 digits are accepted, which always fit the 64-bit count.
  static const QRegularExpression heading(
      QStringLiteral("Search Results,\\s*([0-9]{1,15})\\s+albums? found"),
      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch found = heading.match(page);
  if (!found.hasMatch()) return std::nullopt;
  GnudbPage result;
  result.count = found.captured(1).toLongLong();

  // Each hit starts at its bold heading; what lies before the next one is
  // its details and its disc id.
  qsizetype pos = found.capturedEnd();
  while (true) {
    const qsizetype bold =
        page.indexOf(QLatin1String("<b>"), pos, Qt::CaseInsensitive);
    if (bold < 0) break;
    const qsizetype bold_end =
        page.indexOf(QLatin1String("</b>"), bold + 3, Qt::CaseInsensitive);
    if (bold_end < 0) break;
    qsizetype next =
        page.indexOf(QLatin1String("<b>"), bold_end + 4, Qt::CaseInsensitive);
    if (next < 0) next = page.size();
    // Moves on before the checks below, so that each `continue` leads to the next heading and the
    // loop cannot stay on a bad block.
    pos = next;
    const QString block = page.mid(bold_end + 4, next - bold_end - 4);
    const qsizetype disc = block.indexOf(QLatin1String("Discid:"));
    if (disc < 0) continue;
    qsizetype disc_end = block.indexOf(u'<', disc);
    if (disc_end < 0) disc_end = block.size();
    // Skips the seven characters of "Discid:". From " rock / 920b810c" come two parts, which are
    // trimmed; any other number of parts drops the hit.
    const QStringList id = block.mid(disc + 7, disc_end - disc - 7).split(u'/');
    if (id.size() != 2) continue;
    GnudbHit hit;
    hit.category = id[0].trimmed();
    hit.disc_id = id[1].trimmed();
    if (!IsCategory(hit.category) || !IsDiscId(hit.disc_id)) continue;
    // The blanks must be simplified before the split: a heading may break its line after the "/",
    // and only then does " / " appear in it.
    SplitHeading(
        UnescapeHtml(WithoutTags(page.mid(bold + 3, bold_end - bold - 3)))
            .simplified(),
        hit);
    const qsizetype tracks = block.indexOf(QLatin1String("Tracks:"));
    // Details count only when they stand before the disc id; otherwise time, year and genre stay
    // empty.
    if (tracks >= 0 && tracks < disc) {
      qsizetype line_end = block.indexOf(u'<', tracks);
      if (line_end < 0 || line_end > disc) line_end = disc;
      const QString line =
          UnescapeHtml(block.mid(tracks, line_end - tracks)).simplified();
      hit.total_time = Field(line, QLatin1String("total time"), false);
      hit.year = Field(line, QLatin1String("year"), false);
      hit.genre = Field(line, QLatin1String("genre"), true);
    }
    result.hits.push_back(std::move(hit));
  }
  return result;
}

QString NoticeText(const QByteArray& bytes) {
  // A notice is short; a huge page is not read to its end for one.
  QString page = QString::fromUtf8(bytes.left(64 * 1024));
  // What a browser does not show.
  for (const char* element : {"head", "script", "style"}) {
    // The class after the name keeps "<head" from matching "<header>". The shortest match ends at
    // the first closing tag, so text between two scripts survives.
    const QRegularExpression hidden(
        QStringLiteral("<%1[\\s>].*?</%1\\s*>").arg(QLatin1String(element)),
        QRegularExpression::CaseInsensitiveOption |
            QRegularExpression::DotMatchesEverythingOption);
    page.remove(hidden);
  }
  // These tags become line breaks before the remaining ones vanish, or neighbouring cells would
  // run together: "<td>a</td><td>b</td>" ends as "a / b".
  static const QRegularExpression breaks(
      QStringLiteral("</?(br|p|div|h[1-6]|li|tr|td|title|hr)\\b[^>]*>"),
      QRegularExpression::CaseInsensitiveOption);
  page.replace(breaks, QStringLiteral("\n"));
  const QString text = UnescapeHtml(WithoutTags(page));
  QStringList lines;
  for (const QString& line : text.split(u'\n')) {
    const QString simple = line.simplified();
    if (!simple.isEmpty()) lines.append(simple);
  }
  QString notice = lines.join(QLatin1String(" / "));
  if (notice.size() > kNoticeLength) {
    // 197 characters and three dots make the limit of 200.
    notice = notice.left(kNoticeLength - 3).trimmed() + QLatin1String("...");
  }
  return notice;
}

}  // namespace albumhound
