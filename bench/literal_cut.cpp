/*
 * Cuts at the first match that ignores case: returns what precedes it and moves `text` past it.
 * Without a match the result is a null view and `text` stays as it was.
 */
#include "bench/literal_cut.h"

#include <QStringDecoder>

#include "common/code_page.h"
#include "common/text.h"

namespace albumhound::bench {

QByteArrayView LiteralCut::Cut(QByteArrayView& text,
                               const FoldedPattern& pattern) {
  static QStringDecoder decoder(CodePage::System().name().constData());
  // The decoder is kept between calls, so state from an earlier decode must be dropped.
  decoder.resetState();
  const QString wide_text = FoldCase(decoder(text));
  decoder.resetState();
  const QString wide_pattern = FoldCase(decoder(pattern.bytes()));
  const qsizetype at = wide_text.indexOf(wide_pattern);
  if (at < 0) return QByteArrayView();
  const QByteArrayView before = text.first(qMin(at, text.size()));
  text = text.sliced(qMin(at + wide_pattern.size(), text.size()));
  return before;
}

}  // namespace albumhound::bench
