/*
 * Gives marked combo boxes an accessible interface that answers with a set name and reports the
 * current words as its value. NameComboBox installs the factory, marks the box and discards an
 * interface built before the mark. Qt's next query then goes through the factory, which leaves
 * unmarked boxes to Qt.
 */
#include "app/named_combo_accessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QVariant>

namespace albumhound {
namespace {

constexpr char kNamedProperty[] = "albumhound_named_combo_box";

class NamedComboAccessible final : public QAccessibleWidget {
 public:
  explicit NamedComboAccessible(QComboBox* box)
      : QAccessibleWidget(box, QAccessible::ComboBox) {}

  QString text(QAccessible::Text t) const override {
    switch (t) {
      case QAccessible::Name:
        return Box()->accessibleName();
      case QAccessible::Value:
        return Box()->currentText();
      default:
        return QAccessibleWidget::text(t);
    }
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = Box()->isEditable();
    state.expandable = true;
    state.expanded = Box()->view()->isVisible();
    return state;
  }

  // The pop-up action comes first; doAction handles it here and passes other names to the base
  // class.
  QStringList actionNames() const override {
    return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
  }

  void doAction(const QString& action) override {
    if (action == showMenuAction()) {
      Box()->showPopup();
    } else {
      QAccessibleWidget::doAction(action);
    }
  }

 private:
  QComboBox* Box() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* NamedComboFactory(const QString& class_name,
                                        QObject* object) {
  if (class_name != QLatin1String("QComboBox") ||
      !object->property(kNamedProperty).toBool()) {
    // Null lets Qt go on looking, so an unmarked box keeps its usual interface.
    return nullptr;
  }
  auto* box = qobject_cast<QComboBox*>(object);
  return box != nullptr ? new NamedComboAccessible(box) : nullptr;
}

}  // namespace

void NameComboBox(QComboBox* box, const QString& name) {
  // The initialiser runs once, so naming ten boxes still installs one factory.
  static const bool installed = [] {
    QAccessible::installFactory(&NamedComboFactory);
    return true;
  }();
  (void)installed;
  box->setAccessibleName(name);
  // Must come before the query below, which would otherwise build and cache Qt's own interface.
  box->setProperty(kNamedProperty, true);
  // Building the box may have made Qt's interface for it already.
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(box);
  if (face != nullptr && dynamic_cast<NamedComboAccessible*>(face) == nullptr) {
    // Qt caches the interface per object; with this one gone, the next query asks the factory.
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(face));
  }
}

}  // namespace albumhound
