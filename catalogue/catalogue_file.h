#ifndef ALBUMHOUND_CATALOGUE_CATALOGUE_FILE_H_
#define ALBUMHOUND_CATALOGUE_CATALOGUE_FILE_H_

// Catalogue files (".cqm"): an archive whose one entry, "temp" with path "/",
// is the catalogue text. Every line ends in CR LF:
//
//   28591          the code page number, ignored when reading
//   0              then five lines per node, in pre-order: level (0 artist,
//   Artist One       1 album, 2 track), TNodeInfo.Text, cells 1 to 3
//   <empty>
//   <empty>
//   <empty>
//   1
//   First Album
//   1976
//   33:00
//   rock

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include "catalogue/catalogue_tree.h"

namespace albumhound {

// The code page number that every catalogue written by the program records.
inline constexpr int kCatalogueCodePage = 28591;

// The temporary file that the text is stored from, and so the entry's name.
inline constexpr char kCatalogueTempName[] = "temp";

// The catalogue text of the whole tree: the code page line, then level,
// TNodeInfo.Text and cells 1 to 3 (in the system code page) of every node in
// pre-order, each CR or LF inside them written as a blank so that every value
// stays on its line (the tree keeps its text). Empty for an empty tree.
QByteArray CatalogueText(const CatalogueTree& tree,
                         int code_page = kCatalogueCodePage);

// Lines of a catalogue text: a line ends at CR, an LF right after it is
// skipped, a bare LF is part of the line; the text ends at its end or at a
// zero byte; no empty line follows a final CR LF. Views into `text`.
QList<QByteArrayView> SplitCatalogueLines(QByteArrayView text);

// Adds the nodes of a catalogue text to the tree, after what it holds, with
// no merging. Records of a level other than 0, 1 or 2 are skipped, and so are
// an album before any artist and a track before any album; trailing lines
// that make no whole record are ignored. Throws std::bad_alloc with the tree
// as it was when memory runs out.
void AddCatalogueText(CatalogueTree& tree, QByteArrayView text);

// A text that becomes final piece by piece, as another thread writes it to
// memory that does not move.
class GrowingText {
 public:
  // Waits until more than the first `have` bytes are final or no more will
  // be; returns the count final then, `have` (or less) when no more come.
  virtual qsizetype WaitBeyond(qsizetype have) = 0;

 protected:
  ~GrowingText() = default;
};

// AddCatalogueText for a text at `text` that is still growing; a line is
// taken once its CR (and a byte after it), a zero byte or the end of the
// whole text is there.
void AddGrowingCatalogueText(CatalogueTree& tree, const char* text,
                             GrowingText& more);

// The archive bytes of a catalogue file holding `text`, stored through the
// temporary file "temp" in `temp_directory` (empty: the program's folder). The
// temporary file is removed before returning. False with *error on failure.
bool BuildCatalogueArchive(const QByteArray& text, QByteArray* archive,
                           QString* error, const QString& temp_directory = {});

// Writes `text` as the catalogue file `file_name`, replacing it only once the
// whole file is written and synced (WriteFileAtomically), so a failure leaves
// any previous file as it was. A target that is there and is not a regular
// file (or a link to one) is refused and left alone. False with *error: "Cannot
// save the catalogue", the file and the reason ("No space left on device").
bool SaveCatalogueText(const QByteArray& text, const QString& file_name,
                       QString* error, const QString& temp_directory = {});

struct SaveCatalogueOptions {
  int code_page = kCatalogueCodePage;  // AppState's CodePage
  QString temp_directory;              // empty: the program's folder
};

// Saves the tree as the catalogue file `file_name`. An empty tree writes
// nothing and succeeds. False with *error (the file and the reason) when the
// temporary file or the target cannot be written, or the target is not a
// regular file.
bool SaveCatalogue(const CatalogueTree& tree, const QString& file_name,
                   QString* error, const SaveCatalogueOptions& options = {});

// The catalogue text stored in the catalogue file `file_name` (its first
// entry, whatever its name). False with *error on failure: the archive's own
// message ("ZLibError(2) ..." and the like), that the text is too large for
// this program (over kMaxInflatedSize), or the reason the file cannot be
// read.
bool ReadCatalogueText(const QString& file_name, QByteArray* text,
                       QString* error);

// Opens the catalogue file and adds its nodes to the tree, parsing the text
// while another thread inflates it. On failure (false, *error as for
// ReadCatalogueText, also for a digest that only the end of the text shows)
// every node added is removed again, so the tree is exactly as it was.
bool LoadCatalogue(CatalogueTree& tree, const QString& file_name,
                   QString* error);

// The name the save command saves under: an extension of the chosen file
// name (a "." after the last "/" that is not the first character of the file
// name) is cut off, then ".cqm" appended. "my.list" -> "my.cqm", "notes" ->
// "notes.cqm", ".hidden" -> ".hidden.cqm".
QString CatalogueFileName(const QString& chosen_name);

}  // namespace albumhound

#endif  // ALBUMHOUND_CATALOGUE_CATALOGUE_FILE_H_
