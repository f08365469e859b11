// Where the 3D graph draws what it shows, worked out without rendering: the camera's projection
// of the plot and the surfaces that hide what lies behind them. (That the boxes match what the
// graph draws is checked on a real graph in MapChart3DTest.)

#include "TGraphScreen.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TGraphScreen::TSetup Looking(double xRotation, double yRotation, bool ortho) {
    TGraphScreen::TSetup setup;
    setup.place = QSizeF(800.0, 600.0);
    setup.aspectRatio = 1.5;
    setup.horizontalAspectRatio = 1.8;
    setup.ortho = ortho;
    setup.xRotation = xRotation;
    setup.yRotation = yRotation;
    setup.zoomLevel = 150.0;
    setup.x = {0.0, 25.0};
    setup.y = {0.0, 2.5};
    setup.z = {0.0, 6000.0};
    return setup;
}

TEST(GraphScreen, TheCameraLooksAtTheMiddleOfThePlotWithTheDepthRunningAway) {
    for (const bool ortho : {false, true}) {
        SCOPED_TRACE(ortho ? "flat projection" : "perspective");
        const TGraphScreen front(Looking(0.0, 0.0, ortho));
        const QPointF middle = front.Screen({12.5f, 1.25f, 3000.0f});
        EXPECT_NEAR(middle.x(), 400.0, 0.5);
        EXPECT_NEAR(middle.y(), 300.0, 0.5);
        EXPECT_LT(front.Screen({0.0f, 1.25f, 3000.0f}).x(), front.Screen({25.0f, 1.25f, 3000.0f}).x());
        EXPECT_GT(front.Screen({12.5f, 0.0f, 3000.0f}).y(), front.Screen({12.5f, 2.5f, 3000.0f}).y());
        // From 30 degrees up the far end of the depth lies higher on the screen than the near one.
        const TGraphScreen above(Looking(0.0, 30.0, ortho));
        EXPECT_LT(above.Screen({12.5f, 0.0f, 6000.0f}).y(), above.Screen({12.5f, 0.0f, 0.0f}).y());
    }
    // In perspective the near end of the bottom axis looks longer than the far one.
    const TGraphScreen above(Looking(0.0, 30.0, false));
    EXPECT_GT(above.Screen({25.0f, 0.0f, 0.0f}).x() - above.Screen({0.0f, 0.0f, 0.0f}).x(),
              above.Screen({25.0f, 0.0f, 6000.0f}).x() - above.Screen({0.0f, 0.0f, 6000.0f}).x());
}

// A surface covers a text behind it where it is drawn over the text's box, and only where it
// lies nearer the camera than the text.
TEST(GraphScreen, ASurfaceCoversOnlyTheTextsBehindIt) {
    const TGraphScreen front(Looking(0.0, 10.0, false));
    // A flat rectangle standing upright across the front half of the plot, at mid depth.
    TGraphScreen::TSurface wall;
    wall.columns = 2;
    for (const float z : {3000.0f, 3001.0f}) {
        for (const float x : {0.0f, 25.0f}) {
            wall.points.emplace_back(x, z == 3000.0f ? 0.0f : 2.5f, z);
        }
    }
    // Its rows run in depth: one 1 rpm deep, the other lifted to the top, a slope that stands
    // almost upright over the middle of the plot.
    const QPointF middle = front.Screen({12.5f, 1.25f, 3000.5f});
    const QRectF box(middle - QPointF(10.0, 5.0), QSizeF(20.0, 10.0));
    EXPECT_TRUE(front.Covers(wall, box, front.Depth({12.5f, 1.25f, 6000.0f}))) << "a text at the back";
    EXPECT_FALSE(front.Covers(wall, box, front.Depth({12.5f, 1.25f, 0.0f}))) << "a text at the front";
    const QRectF beside = box.translated(front.Screen({25.0f, 1.25f, 3000.0f}).x() - box.left() + 30.0, 0.0);
    EXPECT_FALSE(front.Covers(wall, beside, front.Depth({12.5f, 1.25f, 6000.0f}))) << "beside the surface";
}

// A large flat surface seen through the lens, as the plot's floor is drawn with two triangles
// only, hides every text standing just under it where it lies over the text on the screen: its
// depth there is the depth of the point of it seen there, however far that lies from its corners.
TEST(GraphScreen, ALargeSurfaceHidesATextJustUnderItWhereverItLiesOverIt) {
    const TGraphScreen screen(Looking(-60.0, 20.0, false));
    TGraphScreen::TSurface floor;
    floor.columns = 2;
    for (const float z : {0.0f, 6000.0f}) {
        for (const float x : {0.0f, 25.0f}) {
            floor.points.emplace_back(x, 0.2f, z);
        }
    }
    for (const float z : {1000.0f, 3000.0f, 5000.0f}) {
        for (const float x : {5.0f, 12.5f, 20.0f}) {
            SCOPED_TRACE(testing::Message() << "at " << x << ", " << z);
            const auto box = [&screen](const QVector3D& at) {
                return QRectF(screen.Screen(at) - QPointF(4.0, 2.0), QSizeF(8.0, 4.0));
            };
            const QVector3D under(x, 0.1f, z);
            const QVector3D over(x, 0.3f, z);
            EXPECT_TRUE(screen.Covers(floor, box(under), screen.Depth(under)));
            EXPECT_FALSE(screen.Covers(floor, box(over), screen.Depth(over))) << "just over it";
        }
    }
}

} // namespace
