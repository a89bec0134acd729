/*
 * Checks the life cycle of TaskExecutor: a started one takes a task and may be stopped twice or
 * destroyed while running, and one that never started may still be stopped.
 */
#include "DataServiceTestSupport.h"

#include "dataservice/service/TaskExecutor.h"

namespace norvane::tessel::dataservice::test {

namespace {

using TaskExecutorTest = DataServiceTest;

TEST_F(TaskExecutorTest, AStartedExecutorStopsAndMayBeDestroyed)
{
    {
        TaskExecutor executor;
        executor.Start();
        executor.AddTask(std::make_shared<Task>());
        executor.Stop();
        executor.Stop();
    }
    {
        // Destroying a started executor stops its worker rather than ending the program.
        TaskExecutor executor(4);
        executor.Start();
    }
    TaskExecutor never;
    never.Stop();
}

TEST_F(TaskExecutorTest, StartsOnce)
{
    TaskExecutor executor;
    executor.Start();
    executor.Start();
    executor.Stop();
    executor.Start();
    // The second and the third Start each log the refusal, hence two lines; the Stop between them
    // does not make the executor startable again.
    EXPECT_EQ(CountLines(L"norvane::tessel::dataservice::TaskExecutor::Start", L"The executor was started before; it starts once only."), 2);
}

}  // namespace

}  // namespace norvane::tessel::dataservice::test
