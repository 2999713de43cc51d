#pragma once
// QVTutorialViewController: the framework's tutorial page, shown as a sheet. The tweak's name
// in large bold type, the subtitle under it, then each step in order: its symbol, tinted, beside
// the wrapped text. The page scrolls when the steps are taller than the screen; the close button
// in the top trailing corner (or a swipe down) dismisses it.
//
// Main thread only.
#include <QuorvaneKit/QVTutorialData.h>
#include <UIKit/UIViewController.h>

#include <string>
#include <vector>

class UIButton;
class UIImageView;
class UILabel;
class UIScrollView;

class QVTutorialViewController : public UIViewController {
public:
    OBJC_CLASS_WITH_METHODS(QVTutorialViewController, UIViewController)

    QVTutorialViewController() = default;
    // initWithTweakName:subtitle:tutorialArray:
    QVTutorialViewController(std::string tweakName, std::string subtitle, std::vector<Ref<QVTutorialData>> tutorialArray);

    const std::string& tweakName() const { return m_tweakName; }
    const std::string& subtitle() const { return m_subtitle; }
    const std::vector<Ref<QVTutorialData>>& tutorialArray() const { return m_steps; }

    const Ref<UIScrollView>& scrollView() const { return m_scroll; }
    const std::vector<Ref<UILabel>>& stepLabels() const { return m_stepLabels; }
    const std::vector<Ref<UIImageView>>& stepIcons() const { return m_stepIcons; }
    const Ref<UIButton>& closeButton() const { return m_close; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    void closeTapped();

    std::string m_tweakName;
    std::string m_subtitle;
    std::vector<Ref<QVTutorialData>> m_steps;
    Ref<UIScrollView> m_scroll;
    Ref<UILabel> m_titleLabel;
    Ref<UILabel> m_subtitleLabel;
    std::vector<Ref<UIImageView>> m_stepIcons;
    std::vector<Ref<UILabel>> m_stepLabels;
    Ref<UIButton> m_close;
};
