#include "bench/literal_cut.h"

#include <QStringDecoder>

#include "common/code_page.h"
#include "common/text.h"

namespace albumhound::bench {

QByteArray LiteralCut::Cut(QByteArray& text, const QByteArray& pattern) {
  static QStringDecoder decoder(CodePage::System().name().constData());
  decoder.resetState();
  const QString wide_text = FoldCase(decoder(text));
  decoder.resetState();
  const QString wide_pattern = FoldCase(decoder(pattern));
  const qsizetype at = wide_text.indexOf(wide_pattern);
  if (at < 0) return QByteArray();
  QByteArray before = text.first(qMin(at, text.size()));
  text.remove(0, at + wide_pattern.size());
  return before;
}

}  // namespace albumhound::bench
