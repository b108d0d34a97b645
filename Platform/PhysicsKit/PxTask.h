#pragma once
// The kit's tasks and the host's CPU dispatcher. The kit splits its work into tasks and hands
// each ready task to the dispatcher, which runs it on whatever thread the host chooses and then
// releases it. A light task counts references; when the count reaches zero the task manager
// submits it, and its release drops one reference of its continuation, so chains of tasks run
// in order without the kit owning a thread.
//
//   task.setContinuation(*scene->getTaskManager(), &after);   // after waits for task
//   task.removeReference();                                     // task is ready: submitted
#include <cstdint>

namespace physx
{
class PxTaskManager;

class PxBaseTask
{
public:
    virtual ~PxBaseTask() {}
    virtual void run() = 0;
    virtual const char* getName() const = 0;
    virtual void addReference() = 0;
    virtual void removeReference() = 0;
    virtual int32_t getReference() const = 0;
    // Called by the dispatcher after run.
    virtual void release() = 0;

    PxTaskManager* getTaskManager() const { return mTm; }

protected:
    PxTaskManager* mTm = nullptr;
};

class PxLightCpuTask : public PxBaseTask
{
public:
    // The task waits for removeReference; `continuation` (when given) waits for this task.
    void setContinuation(PxTaskManager& manager, PxBaseTask* continuation);
    PxBaseTask* getContinuation() const { return mCont; }

    void addReference() override;
    void removeReference() override;
    int32_t getReference() const override { return __atomic_load_n(&mRefCount, __ATOMIC_ACQUIRE); }
    // Drops one reference of the continuation.
    void release() override;

protected:
    friend class PxTaskManager;
    PxBaseTask* mCont = nullptr;
    int32_t mRefCount = 0;
};

class PxCpuDispatcher
{
public:
    // The host runs task.run() and then task.release(), on any thread.
    virtual void submitTask(PxBaseTask& task) = 0;
    // How many threads run submitted tasks (the submitting one included).
    virtual uint32_t getWorkerCount() const = 0;
    virtual ~PxCpuDispatcher() {}
};

// Per scene: hands light tasks whose references reach zero to the scene's dispatcher.
class PxTaskManager
{
public:
    explicit PxTaskManager(PxCpuDispatcher* dispatcher) : m_Dispatcher(dispatcher) {}
    PxCpuDispatcher* getCpuDispatcher() const { return m_Dispatcher; }
    void addReference(PxLightCpuTask& task);
    // Submits the task when this was its last reference; a dispatcher-less manager runs it here.
    void decrReference(PxLightCpuTask& task);

private:
    PxCpuDispatcher* m_Dispatcher;
};
} // namespace physx
