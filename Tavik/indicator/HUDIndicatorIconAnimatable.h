#pragma once
// An icon view that draws itself with a stroke animation. The indicator calls animate() once
// per presentation, a moment after its entrance starts; calling it again draws the strokes
// again on top (nothing removes the earlier ones).
class HUDIndicatorIconAnimatable {
public:
    virtual ~HUDIndicatorIconAnimatable() = default;
    virtual void animate() = 0;
};
