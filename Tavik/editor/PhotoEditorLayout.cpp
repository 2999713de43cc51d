// The editor's views: the canvas with the photo and the overlay layer, the toolbars, the
// sidebar of buttons, the delete zone and the colour slider, in the order they are built.
#include <Tavik/editor/PhotoEditorViewController.h>

#include <Tavik/editor/ColorSlider/ColorSlider.h>
#include <Tavik/ui/ViewLayout.h>

#include <QuartzCore/CALayer.h>

Ref<TKBlurControl> PhotoEditorViewController::makeButton(UIView& parent, const std::string& icon, const UIColor& accent,
    CGFloat iconSize, CGFloat cornerRadius, const char* action)
{
    auto button = make<TKBlurControl>(icon, accent, iconSize);
    button->layer()->setCornerRadius(cornerRadius);
    button->setClipsToBounds(true);
    button->addTarget(ref(this), sel_registerName(action), UIControlEventTouchUpInside);
    parent.addSubview(button);
    return button;
}

void PhotoEditorViewController::buildViews()
{
    const Ref<UIView>& root = view();
    const CGRect bounds = root->bounds();
    const CGFloat width = root->frame().size.width;
    const UIColor white = UIColor::whiteColor();

    // 1-3. The canvas and its two image views, placed by their frames.
    canvasView = make<UIView>(bounds);
    root->addSubview(canvasView);
    imageView = make<UIImageView>(bounds);
    imageView->setContentMode(UIViewContentMode::scaleAspectFill);
    canvasView->addSubview(imageView);
    tempImageView = make<UIImageView>(bounds);
    tempImageView->setContentMode(UIViewContentMode::scaleAspectFill);
    canvasView->addSubview(tempImageView);

    // 4-6. The top toolbar with the back button; the done button level with it, in the root.
    topToolbar = make<UIView>();
    root->addSubview(topToolbar);
    layout(topToolbar).size(CGSizeMake(width, 40));
    layout(topToolbar).x(root->centerXAnchor());
    layout(topToolbar).top(root->topAnchor(), 50);

    backButton = makeButton(*topToolbar, "chevron.left", white, 25, 20, "dismissVC");
    layout(backButton).size(CGSizeMake(40, 40));
    layout(backButton).y(topToolbar->centerYAnchor());
    layout(backButton).leading(topToolbar->leadingAnchor(), 15);

    doneButton = makeButton(*root, "checkmark", UIColor::systemGreenColor(), 25, 20, "doneButtonTapped");
    layout(doneButton).size(CGSizeMake(40, 40));
    layout(doneButton).y(topToolbar->centerYAnchor());
    layout(doneButton).trailing(root->trailingAnchor(), -15);
    doneButton->setHidden(true);

    // 7-8. The bottom toolbar with the save button.
    bottomToolbar = make<UIView>();
    root->addSubview(bottomToolbar);
    layout(bottomToolbar).size(CGSizeMake(width, 50));
    layout(bottomToolbar).x(root->centerXAnchor());
    layout(bottomToolbar).bottom(root->bottomAnchor(), -30);

    saveButton = makeButton(*bottomToolbar, "paperplane.fill", UIColor::systemBlueColor(), 25, 25, "saveButtonTapped");
    layout(saveButton).size(CGSizeMake(50, 50));
    layout(saveButton).y(bottomToolbar->centerYAnchor());
    layout(saveButton).trailing(bottomToolbar->trailingAnchor(), -20);

    // 9-14. The sidebar: five 50-point buttons 20 apart fill its 330 points exactly.
    sidebarView = make<UIView>();
    root->addSubview(sidebarView);
    layout(sidebarView).size(CGSizeMake(50, 330));
    layout(sidebarView).y(root->centerYAnchor());
    layout(sidebarView).trailing(root->trailingAnchor(), -15);

    struct SidebarButton {
        Ref<TKBlurControl>* field;
        const char* icon;
        const char* action;
    };
    const SidebarButton column[] = {
        { &drawButton, "scribble", "pencilButtonTapped" },
        { &textButton, "textformat", "textButtonTapped" },
        { &emojiButton, "face.smiling.fill", "emojiButtonTapped" },
        { &stickerButton, "sparkles", "stickerButtonTapped" },
        { &clearButton, "trash.fill", "clearButtonTapped" },
    };
    UIView* above = nullptr;
    for (const auto& entry : column) {
        auto button = makeButton(*sidebarView, entry.icon, white, 30, 25, entry.action);
        layout(button).size(CGSizeMake(50, 50));
        layout(button).x(sidebarView->centerXAnchor());
        if (above)
            layout(button).top(above->bottomAnchor(), 20);
        else
            layout(button).top(sidebarView->topAnchor(), 0);
        above = button.get();
        *entry.field = std::move(button);
    }

    // 15. The delete zone, in the bottom toolbar's band; shown only while an object is dragged.
    deleteView = make<DeleteView>();
    deleteView->layer()->setCornerRadius(15);
    deleteView->layer()->setCornerCurve(kCACornerCurveContinuous);
    root->addSubview(deleteView);
    layout(deleteView).size(CGSizeMake(140, 80));
    layout(deleteView).x(root->centerXAnchor());
    layout(deleteView).bottom(root->bottomAnchor(), -30);
    deleteView->setHidden(true);

    // 16. The colour slider on the sidebar's axis, shown only while drawing or typing. Its
    //     action is registered before its colour is set, so it runs once here, changing nothing.
    colorSlider = make<ColorSlider>(COrientation::vertical, make<DefaultPreviewView>(DefaultPreviewView::Side::left));
    colorSlider->addTarget(ref(this), sel_registerName("changedColorWithSlider:"), UIControlEventValueChanged);
    colorSlider->setColor(white);
    root->addSubview(colorSlider);
    layout(colorSlider).size(CGSizeMake(15, 190));
    layout(colorSlider).y(root->centerYAnchor());
    layout(colorSlider).x(sidebarView->centerXAnchor());
    colorSlider->setHidden(true);
}

void PhotoEditorViewController::setSliderHidden(bool hidden)
{
    colorSlider->setHidden(hidden);
}
