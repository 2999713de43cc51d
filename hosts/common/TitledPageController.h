#pragma once
// A plain page of a host app: a large title under the safe area and a line of text below it
// (the Photos tabs other than Albums, SpringBoard's home screen, Settings' rows).
#include <UIKit/UIViewController.h>

#include <string>
#include <vector>

class UILabel;

class TitledPageController : public UIViewController {
public:
    OBJC_CLASS(TitledPageController, UIViewController)

    TitledPageController() = default;
    // Each line becomes one label under the title.
    TitledPageController(std::string title, std::vector<std::string> lines);

    void setLines(std::vector<std::string> lines);
    const std::vector<std::string>& lines() const { return m_lines; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    void rebuildLines();

    std::vector<std::string> m_lines;
    Ref<UILabel> m_titleLabel;
    std::vector<Ref<UILabel>> m_lineLabels;
};
