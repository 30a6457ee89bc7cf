#pragma once
// The walkers: the common ground enemies. Each walks toward the hero, turns at walls,
// ledges and other enemies by the enemy parent's rules, and adds one trick of its own.

#include "core/entity/enemy.h"

namespace tulo {

// What sets one walker apart from another in numbers alone: a row of the walkers' table.
// A walker with a trick of its own adds it in its class and keeps its numbers here.
struct WalkerRow {
    const char* kind;
    Hardness hardness;
    StompClass stomp;
    Real framespeed;
    const char* sprite;
};

// A walker's create: its row of the table, and a walk toward the hero two frames in.
class Walker : public EnemyParent {
public:
    static constexpr int walk_delay = 2;
    static void describe(Describe<Walker> d) { EnemyParent::describe(d); }
    void create() override;

protected:
    // Its row of the table, by its kind's name.
    const WalkerRow& row() const;
};

// The plain walker, a cross acorn: walks, turns, and is flattened by a stomp.
class Mukko : public Walker {
public:
    static void describe(Describe<Mukko> d);
    void stompedon() override;
};

void register_walkers(Registry& registry);

} // namespace tulo
