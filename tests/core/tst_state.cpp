/*
 * Checks how a ProviderContainer builds, caches, rebuilds and disposes what providers describe. A
 * builder gets a Ref: watch ties its result to another provider, read only takes the current
 * value, and onDispose registers a cleanup. Asynchronous providers give a FutureValue whose state
 * carries loading, value and error. Gate suspends such loads so that a test can look at the
 * loading state, then finishes them within open(), without an event loop; the retry tests do need
 * the loop, because their delays are timed.
 */
#include "core/state/provider.h"

#include "core/network/json.h"
#include "core/network/request_error.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Holds asynchronous loads until the test opens it; opening resumes them right away.
class Gate {
public:
    // Never ready, so each co_await suspends and leaves its handle with the gate. It keeps a plain
    // pointer, so the gate must outlive the wait.
    struct Wait {
        Gate* gate;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) { gate->_waiting.push_back(h); }
        void await_resume() const noexcept {}
    };
    Wait wait() { return Wait{this}; }
    void open()
    {
        // The list is emptied before anything resumes, because a resumed load may wait on this
        // gate again and push into _waiting during the loop. Such a wait stays until the next
        // open(), and no handle is resumed twice.
        auto waiting = std::exchange(_waiting, {});
        for (auto h : waiting)
            h.resume();
    }

private:
    std::vector<std::coroutine_handle<>> _waiting;
};

// An object that changes in place and announces it, which is what tells watch apart from read.
class Counter : public Notifier {
public:
    void bump()
    {
        ++value;
        // Emitted after the increment, so a watcher that rebuilds on the signal reads the new
        // number.
        emit changed();
    }
    int value = 0;
};

// Retries every millisecond, at most `tries` times.
RetryPolicy quickRetry(int tries)
{
    return [tries](int count, std::exception_ptr) -> std::optional<std::chrono::milliseconds> {
        // count starts at 0: with tries = 2, counts 0 and 1 get a delay and 2 gives up, which
        // makes three loads including the first.
        if (count >= tries)
            return std::nullopt;
        return 1ms;
    };
}

// A load that waits for the gate and then returns the number of the attempt.
FutureProvider<int>::Builder gatedCount(Gate* gate, int* calls)
{
    return [gate, calls](Ref&) -> QCoro::Task<int> {
        // The number is taken before suspending, so it counts loads started. After the resume only
        // n is used, and that lives in the coroutine's own frame.
        const int n = ++*calls;
        co_await gate->wait();
        co_return n;
    };
}

} // namespace

class TstState : public QObject {
    Q_OBJECT

private slots:
    void defaultRetryDelays_data()
    {
        QTest::addColumn<int>("retry");
        QTest::addColumn<int>("delayMs"); // -1: give up
        // The delay doubles from 200 ms and stays at 6400 from retry 5 on (200 × 2^5). Retries 0
        // to 9 get a delay, and from 10 on the answer is to give up.
        const int expected[] = {200, 400, 800, 1600, 3200, 6400, 6400, 6400, 6400, 6400, -1, -1};
        for (int i = 0; i < int(std::size(expected)); ++i)
            QTest::addRow("retry %d", i) << i << expected[i];
    }
    void defaultRetryDelays()
    {
        QFETCH(int, retry);
        QFETCH(int, delayMs);
        // A null error leaves only the count to decide, so the schedule is tested apart from the
        // kind of failure.
        const auto delay = defaultRetry(retry, nullptr);
        QCOMPARE(delay.has_value(), delayMs >= 0);
        if (delay)
            QCOMPARE(delay->count(), delayMs);
        QVERIFY(!noRetry(0, nullptr));
    }

    // Asking again mends a failed request, not an answer of the wrong shape.
    void defaultRetryByFailure_data()
    {
        QTest::addColumn<int>("tipo"); // 0 format, 1 no answer, 2 answer 503, 3 other
        QTest::addColumn<bool>("reintenta");
        QTest::newRow("formato") << 0 << false;
        QTest::newRow("sin respuesta") << 1 << true;
        QTest::newRow("503") << 2 << true;
        QTest::newRow("otro") << 3 << true;
    }
    void defaultRetryByFailure()
    {
        QFETCH(int, tipo);
        QFETCH(bool, reintenta);
        std::exception_ptr error;
        switch (tipo) {
        case 0: error = std::make_exception_ptr(FormatoError(QStringLiteral("x"))); break;
        case 1: error = std::make_exception_ptr(RequestError::noResponse(QStringLiteral("rechazada"))); break;
        case 2: error = std::make_exception_ptr(RequestError::withResponse(ApiResponse{503, Json(), {}, {}})); break;
        default: error = std::make_exception_ptr(std::runtime_error("x")); break;
        }
        QCOMPARE(defaultRetry(0, error).has_value(), reintenta);
        // 9 is the last count that still gets a delay, so the verdict on the error holds from one
        // end of the schedule to the other.
        QCOMPARE(defaultRetry(9, error).has_value(), reintenta);
    }

    void reloadKeepsPreviousValue_data()
    {
        QTest::addColumn<bool>("useRefresh");
        QTest::newRow("refresh") << true;
        QTest::newRow("invalidate") << false;
    }
    void reloadKeepsPreviousValue()
    {
        QFETCH(bool, useRefresh);
        Gate gate;
        int calls = 0;
        const FutureProvider<int> loads("loads", gatedCount(&gate, &calls));
        ProviderContainer c;
        int notified = 0;
        auto sub = c.listen(loads, this, [&] { ++notified; });

        auto v = c.read(loads);
        // The load has run up to the gate inside listen or read, so it is loading with no value
        // yet.
        QVERIFY(v->state().isLoading);
        QVERIFY(!v->state().hasValue());
        QCOMPARE(notified, 0); // building is not a change

        gate.open();
        QVERIFY(!v->state().isLoading);
        QCOMPARE(v->state().value, 1);
        QCOMPARE(notified, 1);

        // Both ways of reloading must look the same to a screen: same object, loading again, old
        // value still there.
        useRefresh ? c.refresh(loads) : c.invalidate(loads);
        QCOMPARE(c.read(loads), v); // the same value object reloads in place
        QVERIFY(v->state().isLoading);
        QCOMPARE(v->state().value, 1);
        // One notification came from the first value and the second from the reload starting.
        QCOMPARE(notified, 2);

        gate.open();
        QCOMPARE(v->state().value, 2);
        QVERIFY(!v->state().isLoading);
        QCOMPARE(calls, 2);
    }

    // Unlike an explicit reload, a changed dependency discards the old value: 11 was computed from
    // base 10 and says nothing about base 20.
    void dependencyChangeShowsLoadingWithoutPrevious()
    {
        Gate gate;
        int base = 10;
        const Provider<int> baseProvider("base", [&](Ref&) { return std::make_shared<int>(base); });
        const FutureProvider<int> derived("derived", [&](Ref& ref) -> QCoro::Task<int> {
            // Watched before the first suspension, so the dependency is in place while the load is
            // still waiting.
            const int b = *ref.watch(baseProvider);
            co_await gate.wait();
            co_return b + 1;
        });
        ProviderContainer c;
        auto v = c.read(derived);
        gate.open();
        QCOMPARE(v->state().value, 11);

        base = 20;
        // Assigning base tells nobody. Invalidating makes baseProvider read it again and sends
        // derived back to loading.
        c.invalidate(baseProvider);
        QVERIFY(v->state().isLoading);
        QVERIFY(!v->state().hasValue());
        gate.open();
        QCOMPARE(v->state().value, 21);
    }

    void watchFollowsNotifierButReadDoesNot()
    {
        int watcherBuilds = 0, readerBuilds = 0;
        const Provider<Counter> counter("counter", [](Ref&) { return std::make_shared<Counter>(); });
        const Provider<int> watcher("watcher", [&](Ref& ref) {
            ++watcherBuilds;
            // The Counter object stays the same after a bump; it is its changed signal that makes
            // this build run again.
            return std::make_shared<int>(ref.watch(counter)->value);
        });
        const Provider<int> reader("reader", [&](Ref& ref) {
            ++readerBuilds;
            return std::make_shared<int>(ref.read(counter)->value);
        });
        ProviderContainer c;
        QCOMPARE(*c.read(watcher), 0);
        QCOMPARE(*c.read(reader), 0);
        int notified = 0;
        auto sub = c.listen(counter, nullptr, [&] { ++notified; });

        c.read(counter)->bump();
        QCOMPARE(notified, 1);
        QCOMPARE(*c.read(watcher), 1);
        // Still 0, because reader copied the number when it was built and nothing has made it
        // build again.
        QCOMPARE(*c.read(reader), 0);
        QCOMPARE(watcherBuilds, 2);
        QCOMPARE(readerBuilds, 1);
    }

    void invalidationRebuildsDependants()
    {
        int builds = 0;
        QStringList disposed;
        const Provider<int> a("a", [&](Ref& ref) {
            ref.onDispose([&] { disposed << "a"; });
            return std::make_shared<int>(++builds);
        });
        const Provider<int> b("b", [&](Ref& ref) {
            ref.onDispose([&] { disposed << "b"; });
            return std::make_shared<int>(*ref.watch(a) * 10);
        });
        ProviderContainer c;
        QCOMPARE(*c.read(b), 10);
        int notified = 0;
        auto sub = c.listen(b, nullptr, [&] { ++notified; });

        c.invalidate(a);
        // Both cleanups run, the invalidated provider's first and its dependant's after it.
        QCOMPARE(disposed, (QStringList{"a", "b"}));
        // A listener of b hears once, although both a and b were rebuilt: a goes from 1 to 2 and
        // so b from 10 to 20.
        QCOMPARE(notified, 1);
        QCOMPARE(*c.read(b), 20);
        QCOMPARE(*c.read(a), 2); // rebuilt once, for b
    }

    void failedLoadIsRetriedKeepingLoading()
    {
        int calls = 0;
        const FutureProvider<int> flaky(
            "flaky",
            [&](Ref&) -> QCoro::Task<int> {
                // Attempts 1 and 2 throw and the third returns 7, well within the ten retries
                // allowed.
                if (++calls <= 2)
                    throw std::runtime_error("sin conexión");
                co_return 7;
            },
            {.retry = quickRetry(10)});
        ProviderContainer c;
        std::vector<AsyncValue<int>> seen;
        auto v = c.read(flaky);
        auto sub = c.listen(flaky, nullptr, [&] { seen.push_back(v->state()); });

        QVERIFY(v->state().isLoading);
        // Runs the event loop, which the retry delays need. The future settles with the final
        // result, not with the first failure.
        const auto settled = QCoro::waitFor(v->future());
        QCOMPARE(calls, 3);
        QCOMPARE(settled.value, 7);
        QVERIFY(!settled.hasError());
        // The failures never surfaced: the only change reported is the data.
        QCOMPARE(seen.size(), size_t(1));
    }

    void retriesGiveUpKeepingPrevious()
    {
        int calls = 0;
        bool failing = false;
        const FutureProvider<int> flaky(
            "flaky",
            [&](Ref&) -> QCoro::Task<int> {
                ++calls;
                if (failing)
                    throw std::runtime_error("sin conexión");
                co_return 5;
            },
            {.retry = quickRetry(2)});
        ProviderContainer c;
        auto v = c.read(flaky);
        // With no gate and no failure the load completes inside read, so the value is there
        // without running the event loop.
        QCOMPARE(v->state().value, 5);

        failing = true;
        c.refresh(flaky);
        // Spins the event loop so that the delayed retries can run. Loading ends only once the
        // policy gives up.
        QTRY_VERIFY_WITH_TIMEOUT(!v->state().isLoading, 2000);
        // One good load, then the refresh and its retries for counts 0 and 1.
        QCOMPARE(calls, 1 + 3);
        QVERIFY(v->state().hasError());
        QCOMPARE(v->state().errorMessage(), QStringLiteral("sin conexión"));
        // The error sits beside the last good value instead of replacing it, so a screen can go on
        // showing 5.
        QCOMPARE(v->state().value, 5);
    }

    void overridesApplyToTheirContainerOnly()
    {
        const Provider<QString> name("name", [](Ref&) { return std::make_shared<QString>("real"); });
        const FutureProvider<int> total("total", [](Ref&) -> QCoro::Task<int> { co_return 1; });
        const FutureProvider<int> slow("slow", [](Ref&) -> QCoro::Task<int> { co_return 1; });
        ProviderContainer test;
        // Overrides are put in place before anything is read from this container. They cover a
        // plain value, an already loaded result and a replacement builder.
        test.overrideWithValue(name, std::make_shared<QString>("fake"));
        test.overrideWithValue(total, 99);
        test.overrideWith(slow, [](Ref&) -> QCoro::Task<int> { co_return 42; });
        ProviderContainer real;

        QCOMPARE(*test.read(name), QStringLiteral("fake"));
        QCOMPARE(test.read(total)->state().value, 99);
        QCOMPARE(test.read(slow)->state().value, 42);
        QCOMPARE(*real.read(name), QStringLiteral("real"));
        QCOMPARE(real.read(total)->state().value, 1);
    }

    void familyMembersAreIndependent()
    {
        QMap<int, int> builds;
        const Family<Provider<QString>, int> article("article", [&](Ref&, int id) {
            ++builds[id];
            return std::make_shared<QString>(QStringLiteral("artículo %1").arg(id));
        });
        ProviderContainer c;
        // The same argument must give the same provider object: the calls below name article(1)
        // afresh each time and count on reaching the same element.
        QCOMPARE(&article(1), &article(1));
        QCOMPARE(*c.read(article(1)), QStringLiteral("artículo 1"));
        QCOMPARE(*c.read(article(2)), QStringLiteral("artículo 2"));

        c.invalidate(article(1));
        c.read(article(1));
        c.read(article(2));
        // Article 1 was built before and after its invalidation, while article 2 was served twice
        // from a single build.
        QCOMPARE(builds.value(1), 2);
        QCOMPARE(builds.value(2), 1);
    }

    void autoDisposeWhenLastListenerGoes()
    {
        int builds = 0, disposals = 0;
        const Provider<int> report(
            "report",
            [&](Ref& ref) {
                ref.onDispose([&] { ++disposals; });
                return std::make_shared<int>(++builds);
            },
            {.autoDispose = true});
        ProviderContainer c;
        auto first = c.listen(report, nullptr, [] {});
        auto context = std::make_unique<QObject>();
        auto second = c.listen(report, context.get(), [] {});

        first.close();
        // One of two subscriptions is left, and that is enough to keep the element.
        QVERIFY(c.isAlive(report));
        context.reset(); // the context ends the second subscription
        // Disposal is immediate: no event loop runs between the last subscription ending and this
        // check.
        QVERIFY(!c.isAlive(report));
        QCOMPARE(disposals, 1);

        // Opening the screen again starts over.
        auto again = c.listen(report, nullptr, [] {});
        QCOMPARE(*c.read(report), 2);
    }

    void autoDisposeFollowsWatchers()
    {
        const Provider<int> inner("inner", [](Ref&) { return std::make_shared<int>(1); }, {.autoDispose = true});
        const Provider<int> outer(
            "outer", [&](Ref& ref) { return std::make_shared<int>(*ref.watch(inner) + 1); }, {.autoDispose = true});
        ProviderContainer c;
        {
            auto sub = c.listen(outer, nullptr, [] {});
            QVERIFY(c.isAlive(inner));
            // Rebuilding outer renews its watch on inner. Inner has no other user, so it must not
            // be disposed in the gap between the old watch and the new one.
            c.invalidate(outer);
            c.read(outer); // rebuilt watching inner again: inner survived the rebuild
            QVERIFY(c.isAlive(inner));
        }
        QVERIFY(!c.isAlive(outer));
        // Closing the subscription releases outer, and that in turn releases inner, its last
        // watcher being gone.
        QVERIFY(!c.isAlive(inner));
    }

    void dropShopDataKeepsOnlyAppProviders()
    {
        Gate gate;
        int calls = 0, sessionDisposals = 0, salesDisposals = 0;
        // Marked Lifetime::app, it outlives dropShopData; sales and summary do not ask for that
        // and are dropped, although sales watches it.
        const Provider<QString> session(
            "session",
            [&](Ref& ref) {
                ref.onDispose([&] { ++sessionDisposals; });
                return std::make_shared<QString>("cliente http");
            },
            {.lifetime = Lifetime::app});
        const FutureProvider<int> sales("sales", [&](Ref& ref) -> QCoro::Task<int> {
            ref.watch(session);
            ref.onDispose([&] { ++salesDisposals; });
            const int n = ++calls;
            co_await gate.wait();
            co_return n;
        });
        const Provider<int> summary("summary", [&](Ref& ref) {
            // -1 stands for a load without a value, so the plain number shows whether old data is
            // still visible.
            return std::make_shared<int>(ref.watch(sales)->state().value.value_or(-1));
        });
        ProviderContainer c;
        const auto sessionBefore = c.read(session);
        auto oldSales = c.read(sales);
        gate.open();
        QCOMPARE(*c.read(summary), 1);

        int notified = 0;
        // The read runs while the data is being dropped and already creates the new sales element.
        // The subscription must move on to it.
        auto sub = c.listen(sales, this, [&] {
            ++notified;
            c.read(sales); // the screen reads again and so follows the new element
        });
        QSignalSpy dropped(&c, &ProviderContainer::shopDataDropped);
        c.dropShopData();

        QCOMPARE(dropped.count(), 1);
        // Only the old element was disposed, not the one the listener has just created.
        QCOMPARE(salesDisposals, 1);
        QCOMPARE(sessionDisposals, 0);
        // The very same object, not an equal one rebuilt.
        QCOMPARE(c.read(session), sessionBefore);
        QVERIFY(!c.isAlive(summary));
        QVERIFY(notified >= 1);

        auto newSales = c.read(sales);
        QVERIFY(newSales != oldSales);
        QVERIFY(newSales->state().isLoading);
        QVERIFY(!newSales->state().hasValue()); // nothing of the previous shop
        QCOMPARE(*c.read(summary), -1);

        // How often the drop itself notifies is left open, so the count is taken afresh before the
        // new load finishes.
        const int before = notified;
        gate.open();
        QCOMPARE(newSales->state().value, 2);
        // Exactly one more: the subscription follows the new element and hears nothing twice.
        QCOMPARE(notified, before + 1);
    }

    void loadFinishingAfterDisposalIsHarmless_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("holdValue");
        // Three ways of ending the element, each with and without someone still holding its value,
        // make six rows.
        for (const char* how : {"autoDispose", "dropShopData", "container"}) {
            QTest::addRow("%s, value dropped", how) << QString(how) << false;
            QTest::addRow("%s, value held", how) << QString(how) << true;
        }
    }
    void loadFinishingAfterDisposalIsHarmless()
    {
        QFETCH(QString, how);
        QFETCH(bool, holdValue);
        Gate gate;
        bool touchedAfterDispose = false;
        int finished = 0;
        const Provider<int> other("other", [](Ref&) { return std::make_shared<int>(3); });
        const FutureProvider<int> slow(
            "slow",
            [&](Ref& ref) -> QCoro::Task<int> {
                // Resumes after the element is gone. Using ref must then throw ProviderDisposed;
                // it is caught here so that the load still returns 1, a result that must be
                // discarded.
                co_await gate.wait();
                ++finished;
                try {
                    ref.watch(other);
                    touchedAfterDispose = true;
                } catch (const ProviderDisposed&) {
                }
                co_return 1;
            },
            {.autoDispose = true});
        auto c = std::make_unique<ProviderContainer>();
        std::shared_ptr<FutureValue<int>> held;
        auto sub = c->listen(slow, nullptr, [] {});
        // Holding the value keeps it inspectable after the element has gone. In the other rows the
        // resumed load finds no holder left.
        if (holdValue)
            held = c->read(slow);

        if (how == "autoDispose")
            sub.close();
        else if (how == "dropShopData")
            c->dropShopData();
        else
            c.reset();
        // In the "container" rows c is already null and there is nothing to ask.
        if (c)
            QVERIFY(!c->isAlive(slow));

        gate.open();
        QCOMPARE(finished, 1);
        QVERIFY(!touchedAfterDispose);
        if (held) {
            QVERIFY(held->state().isLoading); // stale data never lands
            // Whoever awaits the future is not left hanging: it settles with ProviderDisposed,
            // although the state still says loading.
            const auto settled = QCoro::waitFor(held->future());
            QVERIFY(settled.hasError());
            QVERIFY_THROWS_EXCEPTION(ProviderDisposed, std::rethrow_exception(settled.error));
        }
        // Closing must be harmless after the element or the whole container has gone, and a second
        // time in the "autoDispose" rows.
        sub.close();
        c.reset();
        held.reset();
    }

    void builderFailures()
    {
        bool fail = true;
        int cleanups = 0;
        const Provider<int> fragile("fragile", [&](Ref& ref) {
            // Registered before the throw, so the cleanup must run even for a build that never
            // produced a value.
            ref.onDispose([&] { ++cleanups; });
            if (fail)
                throw std::runtime_error("roto");
            return std::make_shared<int>(1);
        });
        // The unreachable co_return makes the lambda a coroutine, so the exception travels inside
        // the task instead of escaping from the call to the builder.
        const FutureProvider<int> failing(
            "failing", [](Ref&) -> QCoro::Task<int> { throw std::runtime_error("sin datos"); co_return 0; },
            {.retry = noRetry});
        ProviderContainer c;

        QVERIFY_THROWS_EXCEPTION(std::runtime_error, c.read(fragile));
        QCOMPARE(cleanups, 1);
        // Listening builds too, so the builder's exception comes out here as well.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, c.listen(fragile, nullptr, [] {}));
        fail = false;
        // A failed build is not cached; the next read simply tries again.
        QCOMPARE(*c.read(fragile), 1);

        auto v = c.read(failing);
        // With noRetry the error shows at once, without running the event loop.
        QVERIFY(v->state().hasError());
        QCOMPARE(v->state().errorMessage(), QStringLiteral("sin datos"));
    }

    void listenersSurviveTheirOwnersGoing()
    {
        const Provider<Counter> counter("counter", [](Ref&) { return std::make_shared<Counter>(); });
        // Declared outside the inner block so that both outlive the container.
        ProviderSubscription outliving;
        std::shared_ptr<Counter> held;
        {
            ProviderContainer c;
            int calls = 0;
            auto context = std::make_unique<QObject>();
            auto sub = c.listen(counter, context.get(), [&] { ++calls; });
            held = c.read(counter);
            held->bump();
            context.reset();
            held->bump();
            // Only the first bump was heard: destroying the context ended the subscription,
            // although sub itself was never closed.
            QCOMPARE(calls, 1);

            // A listener that closes itself and another one while being notified.
            ProviderSubscription selfClosing, victim;
            victim = c.listen(counter, nullptr, [&] { ++calls; });
            // Captured by reference and assigned before any bump. Closing both from inside the
            // callback changes the set of listeners while they are being notified.
            selfClosing = c.listen(counter, nullptr, [&] {
                selfClosing.close();
                victim.close();
            });
            held->bump();
            QVERIFY(!selfClosing.isActive());
            outliving = c.listen(counter, nullptr, [] {});
        }
        // held keeps the Counter alive, so its signal still fires after the container's end and
        // must reach nothing that was destroyed with it.
        held->bump(); // its element is gone
        outliving.close();
    }
};

// The retries need an event loop but nothing here needs a window, so a core application is enough.
QTEST_GUILESS_MAIN(TstState)
#include "tst_state.moc"
