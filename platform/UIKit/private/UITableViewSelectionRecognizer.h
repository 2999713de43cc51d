#pragma once
// The tap a table view owns to select rows: it fails at once for a touch that comes down on a
// control inside the table (a switch in a cell takes its own taps), leaves the touches to the
// views under them, and reports the lift point to the table. The table owns it; the link back
// is a borrow the table outlives.
#include <UIKit/UITapGestureRecognizer.h>

class UITableView;

class UITableViewSelectionRecognizer : public UITapGestureRecognizer {
public:
    OBJC_CLASS_WITH_METHODS(UITableViewSelectionRecognizer, UITapGestureRecognizer)

    UITableViewSelectionRecognizer() = default;
    explicit UITableViewSelectionRecognizer(UITableView* tableView);

    static SEL action();
    void touchesBegan(const UITouchSet& touches, const Ref<UIEvent>& event) override;

private:
    void handle(Ref<UIGestureRecognizer> recognizer);

    UITableView* m_tableView = nullptr;
};
