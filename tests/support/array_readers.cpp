/*
 * Lets tests call the cursor-based readers on a plain array that shrinks as it is read. Each
 * wrapper sets up cuts over the caller's array, runs one reader, then drops as many leading bytes
 * as the cuts report taken, so repeated calls walk through the text. Consume does this for readers
 * that return a piece; the two that fill a struct follow the same steps themselves.
 */
#include "support/array_readers.h"

namespace albumhound::testing {
namespace {

// A view into the text must become a copy before the text changes.
QByteArray Own(QByteArrayView part) { return part.toByteArray(); }
// Lets Consume take readers that already return an array of their own.
QByteArray Own(QByteArray part) { return part; }

// Runs a reader on an array, which then keeps what the reader left.
template <typename Reader>
auto Consume(QByteArray& text, Reader reader) {
  TextCuts cuts(text);
  // The copy must be made before the removal below, which shifts the bytes a view points at.
  auto result = Own(reader(cuts));
  text.remove(0, cuts.taken());
  return result;
}

}  // namespace

QByteArray CutBefore(QByteArray& text, const QByteArray& pattern) {
  return Consume(text, [&](TextCuts& cuts) { return cuts.Cut(pattern); });
}

QByteArray NextTable(QByteArray& text) {
  // The qualified name picks the reader that works on cuts, not this wrapper of the same name.
  return Consume(text,
                 [](TextCuts& cuts) { return albumhound::NextTable(cuts); });
}

QByteArray NextOuterTable(QByteArray& text) {
  return Consume(
      text, [](TextCuts& cuts) { return albumhound::NextOuterTable(cuts); });
}

QByteArray NextRow(QByteArray& text) {
  return Consume(text,
                 [](TextCuts& cuts) { return albumhound::NextRow(cuts); });
}

QByteArray NextCell(QByteArray& text) {
  return Consume(text,
                 [](TextCuts& cuts) { return albumhound::NextCell(cuts); });
}

bool ReadAlbumDetails(QByteArray& details, AlbumDetails* values) {
  TextCuts cuts(details);
  const bool read = albumhound::ReadAlbumDetails(cuts, values);
  // Runs whatever the reader returned, so bytes taken by a failed read are gone from the array
  // too.
  details.remove(0, cuts.taken());
  return read;
}

TrackEntry ReadTrackRow(QByteArray& details) {
  TextCuts cuts(details);
  TrackEntry track;
  albumhound::ReadTrackRow(cuts, &track);
  details.remove(0, cuts.taken());
  return track;
}

}  // namespace albumhound::testing
