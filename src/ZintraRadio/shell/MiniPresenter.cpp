/*
 * Keeps the mini player's title and subtitle in step with its own deck presenter: each change
 * there reruns the mini rules and emits changed.
 */
#include "shell/MiniPresenter.hpp"

#include "shell/MiniRules.hpp"

namespace ZintraRadio {

MiniPresenter::MiniPresenter(QObject* parent) : QObject(parent) {
    connect(&reading_, &DeckPresenter::modelChanged, this, &MiniPresenter::modelChanged);
    connect(&reading_, &DeckPresenter::changed, this, &MiniPresenter::refresh);
    // Run once here so the texts hold values before any model is set.
    refresh();
}

void MiniPresenter::refresh() {
    const DeckInput in = reading_.input();
    title_ = shownText(miniTitle(in));
    subtitle_ = shownText(miniSubtitle(in));
    Q_EMIT changed();
}

} // namespace ZintraRadio
