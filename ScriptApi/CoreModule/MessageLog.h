#pragma once
// The message log scripts write through, and the two interfaces it shares with its sink:
// TevraEngine.ILogSink (formats and files a message, files an exception) and
// TevraEngine.IMessageLog (a sink with a type filter in front of it). Calls through the
// interfaces reach whatever class script code put in place.
#include <cstdint>
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Ref.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TevraEngine
{
struct Object;

// The interfaces' methods have no bodies here: calls reach the receiver's own through the
// functions below.
struct ILogSink : osk::Object
{
    OSK_CLASS(osk::Object);
    void FormatAndWrite(int32_t logType, TevraEngine::Object* context, osk::String* format, osk::Array* args);
    void WriteException(osk::Object* exception, TevraEngine::Object* context);
};

struct IMessageLog : osk::Object
{
    OSK_CLASS(osk::Object);
    ILogSink* get_sink();
    void Write(int32_t logType, osk::Object* message);
    void WriteWithContext(int32_t logType, osk::Object* message, TevraEngine::Object* context);
};

struct MessageLog : osk::Object
{
    OSK_CLASS(osk::Object);
    osk::Ref<ILogSink> m_Sink;
    bool m_Enabled;
    int32_t m_FilterType; // a TevraEngine.LogType

    static osk::Object* get_sink(MessageLog* self);
    static void set_sink(MessageLog* self, osk::Object* value);
    static bool get_enabled(MessageLog* self);
    static void set_enabled(MessageLog* self, bool value);
    static int32_t get_filterLogType(MessageLog* self);
    static void set_filterLogType(MessageLog* self, int32_t value);
    static void Ctor(MessageLog* self, osk::Object* sink);
    static bool IsTypeAllowed(MessageLog* self, int32_t logType);
    static osk::String* MessageText(osk::Object* message);
    static void Write(MessageLog* self, int32_t logType, osk::Object* message);
    static void WriteWithContext(MessageLog* self, int32_t logType, osk::Object* message, osk::Object* context);
    static void FormatAndWrite(MessageLog* self, int32_t logType, osk::Object* context, osk::String* format,
                               osk::Array* arguments);
    static void WriteException(MessageLog* self, osk::Object* exception, osk::Object* context);
};

// The interface classes.
osk::Class* GetILogSinkClass();
osk::Class* GetIMessageLogClass();

// Interface calls on any object that implements the interface; a null receiver raises
// NullReferenceException.
void ILogSink_FormatAndWrite(osk::Object* sink, int32_t logType, osk::Object* context, osk::String* format,
                             osk::Array* arguments);
void ILogSink_WriteException(osk::Object* sink, osk::Object* exception, osk::Object* context);
osk::Object* IMessageLog_get_sink(osk::Object* log);
void IMessageLog_Write(osk::Object* log, int32_t logType, osk::Object* message);
void IMessageLog_WriteWithContext(osk::Object* log, int32_t logType, osk::Object* message, osk::Object* context);

// The texts the message log writes: the one format of its messages and the text of a null one.
inline constexpr const char* kMessageLogFormat = "{0}";
inline constexpr const char* kMessageLogNullText = "Null";
} // namespace TevraEngine
