/*
 * Builds the header's label once and adds it before tying it to the header; no width or trailing
 * edge is set, so the label takes its text's own size.
 */
#include <Tavik/pickers/PickerSectionHeader.h>

#include <Tavik/ui/ViewLayout.h>

PickerSectionHeader::PickerSectionHeader(CGRect frame)
    : UICollectionReusableView(frame)
    , label(make<UILabel>())
{
    label->setTextAlignment(NSTextAlignment::left);
    label->setTextColor(UIColor::whiteColor());
    label->setFont(UIFont::systemFontOfSize(14, UIFontWeightSemibold));
    addSubview(label);
    layout(label).y(centerYAnchor());
    layout(label).leading(leadingAnchor(), 15);
}
