/*
 * Picks QT_SCALE_FACTOR from the measured display scale: start at the table entry nearest the
 * measurement, then step down until the window fits. A value already in the environment is left
 * alone.
 */
#include "app/ScaleFactor.h"

#include "platform/DisplayScale.h"

#include <QByteArray>
#include <QtGlobal>
#include <array>

namespace {
constexpr std::array<int, 16> scaleTable
    = { 100, 120, 125, 140, 150, 160, 175, 180, 200, 225, 250, 300, 350, 400, 450, 500 };

int startIndex(double measuredPercent)
{
    // Each threshold is the integer midpoint to the next entry; for 130 the thresholds 110 and 122
    // fail and 132 passes, giving index 2 (125).
    for (int i = 0; i < 15; ++i) {
        const int threshold = scaleTable[i] + (scaleTable[i + 1] - scaleTable[i]) / 2;
        if (threshold > measuredPercent)
            return i;
    }
    return 0;
}
} // namespace

ScaleChoice chooseScaleFactor(double measuredPercent, int physicalHeight, int windowHeight)
{
    ScaleChoice choice;
    int index = startIndex(measuredPercent);
    // At most five entries are tried, walking down. Example for 150 on a 1080 high screen with a
    // 650 high window: 1.5 gives 975 and 1.4 gives 910, both above 864; 1.25 gives 812.5 and
    // stops.
    for (int visited = 0; visited < 5; ++visited, --index) {
        const int entry = scaleTable[index];
        // Entries of 200 and more keep the previous factor and only switch the rounding policy.
        if (entry < 200)
            choice.factor = entry / 100.0f;
        choice.passThrough = entry >= 200;
        if (entry <= 100 || windowHeight * choice.factor <= 0.8 * physicalHeight || index == 0)
            break;
    }
    return choice;
}

void setupScaleFactor(int windowHeight)
{
    bool passThrough = false;
    // With a user-set factor passThrough stays false, so the policy defaults to Floor.
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) {
        const Platform::DisplayScale display = Platform::measureDisplayScale();
        const ScaleChoice choice = chooseScaleFactor(display.percent, display.physicalHeight, windowHeight);
        passThrough = choice.passThrough;
        qputenv("QT_SCALE_FACTOR", QByteArray::number(choice.factor, 'g', 6));
    }
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR_ROUNDING_POLICY"))
        qputenv("QT_SCALE_FACTOR_ROUNDING_POLICY", passThrough ? "PassThrough" : "Floor");
}
