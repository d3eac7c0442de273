/*
 * Tests QuitGuard. When its first function reports false, it runs the quit action at once.
 * Otherwise it asks through the Confirmer and runs the action only on a true answer. Only one
 * question is open at a time, and an answer that arrives after the guard is destroyed runs
 * nothing.
 */
#include "app/commands/QuitGuard.h"

#include <gtest/gtest.h>

namespace quenlark::lumatrope {
namespace {

// A confirmer that keeps the question open until the test answers it.
struct PendingQuestions {
    std::vector<std::function<void(bool)>> answers;
    QuitGuard::Confirmer confirmer() {
        // Stores each answer callback instead of replying, so the test decides when each question
        // is answered and with what.
        return [this](std::function<void(bool)> answer) { answers.push_back(std::move(answer)); };
    }
};

TEST(QuitGuard, QuitsAtOnceWhileLiveStandsStill) {
    PendingQuestions questions;
    QuitGuard guard([] { return false; }, questions.confirmer());
    int quits = 0;
    guard.request([&] { ++quits; });
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(questions.answers.empty());
}

TEST(QuitGuard, WhileLivePlaysTheUserDecidesWithOneBoxAtATime) {
    PendingQuestions questions;
    QuitGuard guard([] { return true; }, questions.confirmer());
    int quits = 0;
    guard.request([&] { ++quits; });
    // This request is not queued behind the open question: answers stays at one entry and its
    // action never runs.
    guard.request([&] { ++quits; }); // a second close while the box is open
    ASSERT_EQ(questions.answers.size(), 1u);
    EXPECT_TRUE(guard.isConfirming());

    questions.answers[0](false); // Cancel: everything runs on
    EXPECT_EQ(quits, 0);
    EXPECT_FALSE(guard.isConfirming());

    // After the cancel the guard can ask again, so this request opens a second question.
    guard.request([&] { ++quits; });
    ASSERT_EQ(questions.answers.size(), 2u);
    questions.answers[1](true); // OK
    EXPECT_EQ(quits, 1);
}

TEST(QuitGuard, AnAnswerAfterTheGuardIsGoneDoesNothing) {
    PendingQuestions questions;
    int quits = 0;
    {
        QuitGuard guard([] { return true; }, questions.confirmer());
        guard.request([&] { ++quits; });
    }
    // The stored callback outlives the guard, and calling it must not run the quit action captured
    // before the guard was destroyed.
    questions.answers[0](true);
    EXPECT_EQ(quits, 0);
}

} // namespace
} // namespace quenlark::lumatrope
