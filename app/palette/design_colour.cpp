#include "app/palette/design_colour.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <map>
#include <utility>
#include <vector>

namespace albumhound {
namespace {

constexpr QPalette::ColorGroup kGroups[] = {
    QPalette::Active, QPalette::Inactive, QPalette::Disabled};

// Tells when the application's palette has changed. Only the application
// hears of it: its widgets are told merely that their own palette changed,
// which one whose roles are all its own is not.
class PaletteWatch final : public QObject {
  Q_OBJECT

 public:
  static PaletteWatch* Instance() {
    static QPointer<PaletteWatch> watch;
    if (watch.isNull()) watch = new PaletteWatch(QCoreApplication::instance());
    return watch;
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == QCoreApplication::instance() &&
        event->type() == QEvent::ApplicationPaletteChange) {
      emit Changed();
    }
    return QObject::eventFilter(watched, event);
  }

 signals:
  // The application's palette is the new one already; its widgets have not
  // taken it over yet.
  void Changed();

 private:
  explicit PaletteWatch(QObject* application) : QObject(application) {
    application->installEventFilter(this);
  }
};

// Sits on one widget and gives it its colours again when the application's
// palette changes.
class PaletteFollower final : public QObject {
 public:
  explicit PaletteFollower(QWidget* widget) : QObject(widget), widget_(widget) {
    connect(PaletteWatch::Instance(), &PaletteWatch::Changed, this, [this] {
      ApplyRoles();
      for (const std::function<void()>& apply : applies_) apply();
    });
  }

  // The widget's follower, made on first use.
  static PaletteFollower* Of(QWidget* widget) {
    for (QObject* child : widget->children()) {
      if (auto* follower = dynamic_cast<PaletteFollower*>(child)) {
        return follower;
      }
    }
    return new PaletteFollower(widget);
  }

  void SetRole(QPalette::ColorRole role, const DesignColour& colour) {
    roles_[role] = colour;
    ApplyRoles();
  }

  void Follow(std::function<void()> apply) {
    apply();
    applies_.push_back(std::move(apply));
  }

 private:
  void ApplyRoles() {
    if (roles_.empty()) return;
    const QPalette inherited = QApplication::palette(widget_);
    // Only these roles set: whatever else the widget shows still comes from
    // its parent, and follows it.
    QPalette own;
    for (const auto& [role, colour] : roles_) {
      for (const QPalette::ColorGroup group : kGroups) {
        own.setColor(group, role, ResolveColour(colour, inherited, group));
      }
    }
    widget_->setPalette(own);
  }

  QWidget* widget_;
  std::map<QPalette::ColorRole, DesignColour> roles_;
  std::vector<std::function<void()>> applies_;
};

}  // namespace

bool IsLightPalette(const QPalette& palette) {
  return palette.color(QPalette::Window).lightness() >
         palette.color(QPalette::WindowText).lightness();
}

QColor ResolveColour(const DesignColour& colour, const QPalette& palette,
                     QPalette::ColorGroup group) {
  if (colour.light.isValid() && IsLightPalette(palette)) return colour.light;
  return palette.color(group, colour.role);
}

void SetDesignColour(QWidget* widget, QPalette::ColorRole role,
                     const DesignColour& colour) {
  PaletteFollower::Of(widget)->SetRole(role, colour);
}

void FollowApplicationPalette(QWidget* widget, std::function<void()> apply) {
  PaletteFollower::Of(widget)->Follow(std::move(apply));
}

}  // namespace albumhound

#include "design_colour.moc"
