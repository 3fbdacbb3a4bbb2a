#pragma once

// Result of the walk over the scale table for one measured display.
struct ScaleChoice {
    float factor = 1.0f;
    bool passThrough = false; // rounding policy "PassThrough" rather than "Floor"
};

ScaleChoice chooseScaleFactor(double measuredPercent, int physicalHeight, int windowHeight);

// Sets QT_SCALE_FACTOR and its rounding policy; call before any Qt object exists.
void setupScaleFactor(int windowHeight);
