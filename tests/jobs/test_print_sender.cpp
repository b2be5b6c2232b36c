// The sender's worker thread and the end of its owner: an idle worker has ended, with its
// thread-exit clean-up, when the sender is gone (else a program that quits right after a print
// may crash in that clean-up while its libraries unload); a send left hanging is not waited for.
#include "jobs/PrintSender.h"
#include "tests/common/SlowThreadExit.h"

#include <QTest>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace vantrix;

TEST(PrintSender, AnEndedSenderHasEndedItsWorker) {
    auto sender = std::make_unique<PrintSender>();
    for (int send = 0; send < 2; ++send)
        EXPECT_EQ(sender->Run([](ZLFContext&) { slowexit::MarkThisThread(); }, 10000),
                  PrintSender::Wait::Done);
    sender.reset();
    EXPECT_TRUE(slowexit::Ended()) << "the worker still runs after the sender ended";
}

TEST(PrintSender, AHangingSendIsNotWaitedFor) {
    std::atomic<bool> senderGone{false};
    std::atomic<bool> release{false};
    auto workEnded = std::make_shared<std::atomic<bool>>(false);
    // Lets the hanging work go once the sender is gone, or after 10 s if ending it waits.
    std::atomic<bool> releasedLate{false};
    std::thread releaser([&] {
        for (int i = 0; i < 1000 && !senderGone; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        releasedLate = !senderGone;
        release = true;
    });
    {
        PrintSender sender;
        EXPECT_EQ(sender.Run(
                      [&release, workEnded](ZLFContext&) {
                          while (!release)
                              std::this_thread::sleep_for(std::chrono::milliseconds(5));
                          *workEnded = true;
                      },
                      100),
                  PrintSender::Wait::TimedOut);
    }
    senderGone = true;
    releaser.join();
    EXPECT_FALSE(releasedLate) << "ending the sender waited for the hanging send";
    // The work holds the print context until it returns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return workEnded->load(); }, 10000));
}
