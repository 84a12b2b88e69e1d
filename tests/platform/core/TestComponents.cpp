/*
 * Defines the shared journal and tells the reflection system which Holder fields data may set and
 * under what names; the test types are registered here before scenes use them.
 */
#include "TestComponents.h"

namespace kestrel::test {

// One object for the whole process, built on first use: lines stay from test to test until
// cleared.
Journal& CurrentJournal() {
    static Journal j;
    return j;
}

void Holder::Reflect(TypeInfo<Holder>& t) {
    t.field("number", &Holder::number)
        .field("ratio", &Holder::ratio)
        .field("flag", &Holder::flag)
        .field("text", &Holder::text)
        .field("point", &Holder::point)
        .field("turn", &Holder::turn)
        .field("tint", &Holder::tint)
        .field("mask", &Holder::mask)
        .field("mood", &Holder::mood)
        .field("other", &Holder::other)
        .field("anchor", &Holder::anchor)
        .field("counter", &Holder::counter)
        .field("spawn", &Holder::spawn)
        .field("group", &Holder::group)
        .field("rows", &Holder::rows);
}

void RegisterTestTypes(TypeRegistry& types) {
    types.Register<Recorder>();
    types.Register<Counter>();
    types.Register<Holder>();
    types.Register<Row>();
}

} // namespace kestrel::test
