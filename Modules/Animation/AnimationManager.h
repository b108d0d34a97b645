#pragma once
// The process-wide lists of legacy animation components: one stepped in the frame, one in fixed
// steps. A component sits in at most one of them through its intrusive node; the walk of a list
// tolerates components leaving (or others being unlinked) during it, and components joining
// during it wait for the next walk.
//
//   GetAnimationManager()->AddToUpdateList(animation.GetManagerNode());
//   AnimationManager::Update();   // the player-loop step
//
// Main thread only.
#include <cstddef>

class Animation;

struct AnimationManagerNode
{
    AnimationManagerNode* previous = this;
    AnimationManagerNode* next = this;
    Animation* owner = nullptr;

    bool IsLinked() const { return next != this; }
    void Unlink()
    {
        next->previous = previous;
        previous->next = next;
        next = previous = this;
    }
    // Appends this node at the end of the list headed by head.
    void InsertBefore(AnimationManagerNode& head)
    {
        if (IsLinked())
            Unlink();
        next = &head;
        previous = head.previous;
        head.previous->next = this;
        head.previous = this;
    }
};

class AnimationManager
{
public:
    AnimationManager();
    ~AnimationManager();
    AnimationManager(const AnimationManager&) = delete;
    AnimationManager& operator=(const AnimationManager&) = delete;

    void AddToUpdateList(AnimationManagerNode& node) { node.InsertBefore(m_UpdateList); }
    void AddToFixedUpdateList(AnimationManagerNode& node) { node.InsertBefore(m_FixedUpdateList); }
    size_t GetUpdateListSize() const;
    size_t GetFixedUpdateListSize() const;

    // Steps the fixed list inside a fixed step and the frame list otherwise, with the time
    // manager's current time; nothing while the world does not play this frame.
    static void Update();
    // Steps every component of the list with that time.
    void UpdateList(bool fixed, double time);

private:
    AnimationManagerNode m_UpdateList;
    AnimationManagerNode m_FixedUpdateList;
};

// Null outside the module's lifetime.
AnimationManager* GetAnimationManager();
void CreateAnimationManager();
void DestroyAnimationManager();
