#pragma once

#include <memory>

namespace norvane::tessel::dataservice {

// A unit of work for a TaskExecutor, with an id of its own.
class Task {
public:
    Task();
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    virtual ~Task();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

// A worker thread that waits for tasks; tasks cannot be added or run yet.
class TaskExecutor {
public:
    explicit TaskExecutor(int count = 1);
    TaskExecutor(const TaskExecutor&) = delete;
    TaskExecutor& operator=(const TaskExecutor&) = delete;
    // Stops the worker.
    virtual ~TaskExecutor();

    // Starts the worker thread and returns once it runs. An executor starts once: a later call does
    // nothing.
    void Start();
    // Does nothing.
    void AddTask(const std::shared_ptr<Task>& task);
    // Tells the worker to end and waits for it; nothing when it does not run.
    void Stop();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace norvane::tessel::dataservice
