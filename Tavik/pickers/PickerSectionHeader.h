#pragma once
// The section header both pickers show: a white, left-aligned title in the system font of 14
// points, semibold, centred vertically, 15 points in from the leading edge.
#include <UIKit/UICollectionViewCell.h>
#include <UIKit/UILabel.h>

class PickerSectionHeader : public UICollectionReusableView {
public:
    OBJC_CLASS(PickerSectionHeader, UICollectionReusableView)

    PickerSectionHeader() : PickerSectionHeader(CGRectZero) { }
    explicit PickerSectionHeader(CGRect frame);

    // Made with the header.
    Ref<UILabel> label;
};

class StickerSectionHeader : public PickerSectionHeader {
public:
    OBJC_CLASS(StickerSectionHeader, PickerSectionHeader)
    using PickerSectionHeader::PickerSectionHeader;
};

class EmojiSectionHeader : public PickerSectionHeader {
public:
    OBJC_CLASS(EmojiSectionHeader, PickerSectionHeader)
    using PickerSectionHeader::PickerSectionHeader;
};
