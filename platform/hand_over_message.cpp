/*
 * Builds and reads the length-prefixed message that carries file names to the running copy.
 * EncodeHandOver writes without checking, so each name has to pass HandOverPathProblem first;
 * DecodeHandOver repeats the checks of form but does not look at the disk. The decoder keeps
 * nothing between calls and starts at the first byte each time, so its caller passes everything
 * received so far until the answer is no longer kIncomplete.
 */
#include "platform/hand_over_message.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <QtEndian>

namespace albumhound {
namespace {

constexpr char kMagic[] = "AHND";
constexpr int kMagicSize = 4;
constexpr char kVersion = 1;
// 4 + 1 + 4 = 9 bytes, the same 9 that kMaxHandOverBytes counts; the two must change together.
constexpr int kHeaderSize = kMagicSize + 1 + 4;

bool HasControlCharacter(const QString& text) {
  for (const QChar c : text) {
    if (c.category() == QChar::Other_Control) return true;
  }
  return false;
}

void AppendWord(QByteArray& out, quint32 value) {
  char word[4];
  qToBigEndian(value, word);
  out.append(word, 4);
}

quint32 WordAt(const QByteArray& bytes, qsizetype pos) {
  return qFromBigEndian<quint32>(bytes.constData() + pos);
}

}  // namespace

QByteArray EncodeHandOver(const QStringList& paths) {
  QByteArray out(kMagic, kMagicSize);
  out.append(kVersion);
  AppendWord(out, static_cast<quint32>(paths.size()));
  for (const QString& path : paths) {
    const QByteArray utf8 = path.toUtf8();
    AppendWord(out, static_cast<quint32>(utf8.size()));
    out.append(utf8);
  }
  return out;
}

HandOverRead DecodeHandOver(const QByteArray& bytes, QStringList* paths) {
  paths->clear();
  // A wrong beginning is told at once, before the rest arrives.
  const QByteArray head = QByteArray(kMagic, kMagicSize) + kVersion;
  // With two bytes received only "AH" is compared. An empty input passes this test and ends as
  // kIncomplete.
  const qsizetype known = qMin(bytes.size(), head.size());
  if (bytes.left(known) != head.left(known)) return HandOverRead::kInvalid;
  if (bytes.size() < kHeaderSize) return HandOverRead::kIncomplete;
  const quint32 count = WordAt(bytes, kMagicSize + 1);
  if (count > quint32{kMaxHandOverPaths}) return HandOverRead::kInvalid;

  // Collected aside, so *paths stays empty unless the whole message is valid.
  QStringList read;
  qsizetype pos = kHeaderSize;
  for (quint32 i = 0; i < count; ++i) {
    // pos never exceeds bytes.size(), so the difference cannot turn negative.
    if (bytes.size() - pos < 4) return HandOverRead::kIncomplete;
    const quint32 length = WordAt(bytes, pos);
    if (length == 0 || length > quint32{kMaxHandOverPathBytes}) {
      return HandOverRead::kInvalid;
    }
    pos += 4;
    if (bytes.size() - pos < qsizetype{length}) {
      return HandOverRead::kIncomplete;
    }
    // A byte-order mark stays in the name, which then is not absolute.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless |
                            QStringDecoder::Flag::ConvertInitialBom);
    const QString path = utf8.decode(bytes.mid(pos, length));
    if (utf8.hasError() || !path.startsWith(u'/') ||
        HasControlCharacter(path)) {
      return HandOverRead::kInvalid;
    }
    read.append(path);
    pos += length;
  }
  // With a count of 0, pos is still 9 here, so a tenth byte makes the message invalid.
  if (pos != bytes.size()) return HandOverRead::kInvalid;
  *paths = std::move(read);
  return HandOverRead::kComplete;
}

QString HandOverPathProblem(const QString& path) {
  if (!path.startsWith(u'/')) {
    return QStringLiteral("%1 is not an absolute file name").arg(path);
  }
  if (HasControlCharacter(path)) {
    // Encoded so that the message itself holds no control character: a line break shows as %0A,
    // while "/" and spaces stay readable.
    return QStringLiteral("The name %1 holds a control character")
        .arg(QString::fromLatin1(path.toUtf8().toPercentEncoding("/ ")));
  }
  // The limit counts UTF-8 bytes, not characters: "/" and 2048 times "é" make 4097 bytes, one too
  // many.
  if (path.toUtf8().size() > kMaxHandOverPathBytes) {
    return QStringLiteral("The name %1 is too long").arg(path);
  }
  const QFileInfo info(path);
  if (!info.exists()) return QStringLiteral("%1 does not exist").arg(path);
  if (!info.isFile()) return QStringLiteral("%1 is not a file").arg(path);
  return QString();
}

}  // namespace albumhound
