#ifndef ALBUMHOUND_APP_STATUS_LINE_H_
#define ALBUMHOUND_APP_STATUS_LINE_H_

#include <QLabel>
#include <QString>

namespace albumhound {

// The one-line status label. A text wider than the line is cut with an
// ellipsis and offered whole as the tool tip; text() stays the whole text.
// Shown as plain text, never as markup.
class StatusLine : public QLabel {
  Q_OBJECT

 public:
  explicit StatusLine(QWidget* parent = nullptr);

  void SetText(const QString& text);
  // What is drawn: the text, or as much of it as fits followed by "…".
  QString ShownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void UpdateToolTip();
};

}  // namespace albumhound

#endif  // ALBUMHOUND_APP_STATUS_LINE_H_
