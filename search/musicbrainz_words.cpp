/*
 * Decides whether names contain the search words, after bringing both to one plain form. Folding
 * splits accented letters, drops the marks, replaces typographic punctuation and folds case last.
 */
#include "search/musicbrainz_words.h"

#include "common/text.h"

namespace albumhound {
namespace {

bool IsMark(QChar c) {
  const QChar::Category category = c.category();
  return category == QChar::Mark_NonSpacing ||
         category == QChar::Mark_SpacingCombining ||
         category == QChar::Mark_Enclosing;
}

// The plain form of the service's typographic punctuation, or null.
const char16_t* PlainForm(char16_t c) {
  // Returns a string, not a character, because the ellipsis becomes three dots.
  switch (c) {
    case u'\u2018':
    case u'\u2019':
      return u"'";
    case u'\u2010':
    case u'\u2011':
    case u'\u2012':
    case u'\u2013':
    case u'\u2014':
      return u"-";
    case u'\u2026':
      return u"...";
    default:
      return nullptr;
  }
}

}  // namespace

QString FoldMusicBrainzText(const QString& text) {
  // Form D turns "é" into "e" and a separate accent, which the loop then drops.
  const QString decomposed = text.normalized(QString::NormalizationForm_D);
  QString out;
  out.reserve(decomposed.size());
  for (QChar c : decomposed) {
    if (IsMark(c)) continue;
    if (const char16_t* plain = PlainForm(c.unicode())) {
      out.append(QString::fromUtf16(plain));
    } else {
      out.append(c);
    }
  }
  return FoldCase(out);
}

bool PassesMusicBrainzWordTest(const QStringList& words,
                               const QStringList& names) {
  QStringList folded_words;
  for (const QString& word : words) {
    folded_words.append(FoldMusicBrainzText(word));
  }
  for (const QString& name : names) {
    const QString folded = FoldMusicBrainzText(name);
    bool all = true;
    for (const QString& word : folded_words) {
      // Matches anywhere in the name, in any order: "art" is found in "Heart". All words must be
      // in the same name; an empty list of names fails even without words.
      if (!folded.contains(word)) {
        all = false;
        break;
      }
    }
    if (all) return true;
  }
  return false;
}

}  // namespace albumhound
