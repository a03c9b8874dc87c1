#pragma once

#include "store/start_steps.h"

#include <QRectF>
#include <QPixmap>
#include <QWidget>

class QLabel;
class QVariantAnimation;
class QPainter;

namespace tillora {

// The brand mark: a brand-blue rounded square with the white initial and an
// amber badge holding a navy cross.
class TilloraMark : public QWidget {
    Q_OBJECT
public:
    explicit TilloraMark(double size, QWidget* parent = nullptr);

    double markSize() const { return edge; }
    // The badge's circle in a mark of this size (top left of the square at 0, 0).
    static QRectF badgeRect(double size);
    // Draws the mark with its square at `square`'s top left.
    static void paint(QPainter& painter, const QPointF& topLeft, double size);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double edge;
};

// The start-up loading bar: a translucent rounded box with a teal bar that
// fills `fill` of it, a moving highlight at `shimmer`, and the word mark.
class TilloraLoadingBar : public QWidget {
    Q_OBJECT
public:
    static constexpr double kHeight = 64;
    static constexpr double kInset = 5;
    static constexpr double kBand = 70;
    // Room left around the box for its glow.
    static constexpr double kGlowRoom = 18;

    explicit TilloraLoadingBar(double fill = 0, double shimmer = 0, double width = 520, QWidget* parent = nullptr);

    void setValues(double fill, double shimmer);
    double fill() const { return fillValue; }
    double shimmer() const { return shimmerValue; }

    // Where things lie in a box of the given width whose top left is 0, 0.
    struct Geometry {
        QRectF box;
        QRectF inner;
        QRectF bar;  // empty when nothing is filled
        QRectF band; // the highlight, before clipping to the bar
        double glowOpacity = 0;
    };
    static Geometry geometry(double fill, double shimmer, double width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double fillValue;
    double shimmerValue;
    QPixmap glow; // the glow's rings at full strength, made on the first frame that shows them
    double boxWidth;
};

// The splash shown while the program starts: the mark, the name, the tagline,
// the animated loading bar and the maker's line, on deep blue. While the open
// runs a long step (StartSteps) the line under them names it and the bar
// fills as far as the step has gone; otherwise the bar runs its loop.
class DeskSplash : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCycleMs = 1600;

    explicit DeskSplash(QWidget* parent = nullptr);

    // The bar's fill at animation value t (0 to 1): a quarter growing to full
    // along the standard ease-in-out curve.
    static double fillAt(double t);

    TilloraLoadingBar* loadingBar() const { return bar; }
    QVariantAnimation* animation() const { return cycle; }
    // Moves the animation to t (tests and the gallery).
    void showAt(double t);

    // "Checking the database", "Building the day sums"; "" for none.
    static QString stepName(StartStep step);
    // Shows `at`: its step's name (in the window's language) and the bar at
    // its share done. The animation calls it with StartSteps::now() on every
    // frame.
    void follow(const StartProgress& at);
    QLabel* stepLine() const { return stepText; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TilloraLoadingBar* bar;
    QVariantAnimation* cycle;
    QLabel* stepText;
    StartStep shownStep = StartStep::none;
    double shimmerAt = 0;
};

} // namespace tillora
