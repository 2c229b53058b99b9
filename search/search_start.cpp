/*
 * Prepares the words of a search, keeps the history in order and holds the one flag that
 * ActiveSearch raises and lowers to tell whether a search is running.
 */
#include "search/search_start.h"

namespace albumhound {
namespace {

bool search_running = false;

}  // namespace

bool IsBlankSearchText(const QString& text) {
  for (QChar c : text) {
    if (c.unicode() > 32) return false;
  }
  return true;
}

QString CollapseBlanks(const QString& text) {
  QString result;
  result.reserve(text.size());
  for (QChar c : text) {
    // Compares with the last character kept, so a run of any length leaves one blank.
    if (c == u' ' && result.endsWith(u' ')) continue;
    result.append(c);
  }
  return result;
}

void AddToHistory(HistoryList& history, const QString& box_text,
                  const QString& words) {
  if (box_text.isEmpty()) return;
  const int existing = history.FindExact(words);
  // Removed before the insertion, which would shift the index just found.
  if (existing >= 0) history.Remove(existing);
  history.Insert(0, words);
  history.Select(0);
}

bool ActiveSearch::Running() { return search_running; }

ActiveSearch::ActiveSearch() { search_running = true; }

ActiveSearch::~ActiveSearch() { search_running = false; }

}  // namespace albumhound
