#include "tk/background_task.h"

#include "tk/obj.h"

namespace krestal::tk {

// Tcl's event header first, as Tcl_QueueEvent requires; Tcl frees it with
// ckfree once it has been serviced or deleted.
struct ThreadPost::Event {
    Tcl_Event header;
    ThreadPost* post;
};

ThreadPost::ThreadPost(Interp& interp, std::function<void()> deliver)
    : interp_(interp.raw()),
      owner_(Tcl_GetCurrentThread()),
      command_(interp.command(std::move(deliver), "krestal_thread_post")),
      event_(reinterpret_cast<Event*>(ckalloc(sizeof(Event)))) {
    event_->header.proc = &ThreadPost::run;
    event_->header.nextPtr = nullptr;
    event_->post = this;
}

ThreadPost::~ThreadPost() {
    if (posted_.load()) {
        // Queued: Tcl owns the event, which is gone once serviced. One being
        // serviced right now (this post ended by its own delivery) has no
        // proc meanwhile and is left to Tcl.
        Tcl_DeleteEvents(&ThreadPost::is_queued_for, this);
    } else {
        ckfree(reinterpret_cast<char*>(event_));
    }
    if (!Tcl_InterpDeleted(interp_)) Tcl_DeleteCommand(interp_, command_.c_str());
}

void ThreadPost::post() {
    if (posted_.exchange(true)) return;
    Tcl_ThreadQueueEvent(owner_, &event_->header, TCL_QUEUE_TAIL);
    // The interpreter's thread may be asleep waiting for events.
    Tcl_ThreadAlert(owner_);
}

int ThreadPost::run(Tcl_Event* event, int) {
    // The post is alive here: its end deletes its queued event. The delivery
    // may end it, so nothing of it is used after the call.
    const ThreadPost* post = reinterpret_cast<Event*>(event)->post;
    Tcl_Interp* interp = post->interp_;
    const Obj command(post->command_);
    Tcl_Obj* words[] = {command.get()};
    Tcl_Preserve(interp);
    const int status = Tcl_EvalObjv(interp, 1, words, TCL_EVAL_GLOBAL);
    if (status != TCL_OK) Tcl_BackgroundException(interp, status);
    Tcl_Release(interp);
    return 1;
}

int ThreadPost::is_queued_for(Tcl_Event* event, ClientData post) {
    return event->proc == &ThreadPost::run && reinterpret_cast<Event*>(event)->post == post;
}

}  // namespace krestal::tk
