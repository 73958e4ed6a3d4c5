// The readable names under which the logic's classes travel in object streams, and the stream
// operators of their shared pointers.
#pragma once

#include "base/objects/factory.hpp"
#include "base/objects/ptr_io.hpp"
#include "logic/ball.hpp"
#include "logic/ball_free.hpp"
#include "logic/bonus.hpp"
#include "logic/bonus_fall.hpp"
#include "logic/lift.hpp"
#include "logic/mission.hpp"
#include "logic/platform.hpp"
#include "logic/sequence.hpp"
#include "logic/way.hpp"
#include "logic/zarvok_region.hpp"

// Ties each streamed logic class to the fixed text that stands for it in an object stream. The
// text is a plain literal that nothing here checks against the type beside it, so the two must be
// kept in step by hand. Streams already written carry the old text, so renaming a class must not
// change its string, and no two types may share one.
TOLVA_READABLE_NAME(tolva::orx::logic::Way, "class tolva::orx::logic::Way");
TOLVA_READABLE_NAME(tolva::orx::logic::Mission, "class tolva::orx::logic::Mission");
TOLVA_READABLE_NAME(tolva::orx::logic::Platform, "class tolva::orx::logic::Platform");
TOLVA_READABLE_NAME(tolva::orx::logic::Sequence, "class tolva::orx::logic::Sequence");
TOLVA_READABLE_NAME(tolva::orx::logic::Ball, "class tolva::orx::logic::Ball");
TOLVA_READABLE_NAME(tolva::orx::logic::BallFree, "class tolva::orx::logic::BallFree");
// This type and the three after it have no header named after them in the include list; their
// declarations have to arrive through the ball headers or another include above.
TOLVA_READABLE_NAME(tolva::orx::logic::BallBomb, "class tolva::orx::logic::BallBomb");
TOLVA_READABLE_NAME(tolva::orx::logic::BallLightning, "class tolva::orx::logic::BallLightning");
TOLVA_READABLE_NAME(tolva::orx::logic::BallAimingHit, "class tolva::orx::logic::BallAimingHit");
TOLVA_READABLE_NAME(tolva::orx::logic::BallEmpty, "class tolva::orx::logic::BallEmpty");
TOLVA_READABLE_NAME(tolva::orx::logic::ZarvokRegion, "class tolva::orx::logic::ZarvokRegion");
TOLVA_READABLE_NAME(tolva::orx::logic::BonusWordBonus, "class tolva::orx::logic::BonusWordBonus");
TOLVA_READABLE_NAME(tolva::orx::logic::BonusWordLife, "class tolva::orx::logic::BonusWordLife");
TOLVA_READABLE_NAME(tolva::orx::logic::BonusSpeed, "class tolva::orx::logic::BonusSpeed");
// The applier and the BonusPullIn further down are separate types, so each needs its own entry;
// the same goes for BonusIntensifierApplier and BonusIntensifier.
TOLVA_READABLE_NAME(tolva::orx::logic::BonusPullInApplier, "class tolva::orx::logic::BonusPullInApplier");
TOLVA_READABLE_NAME(tolva::orx::logic::BonusIntensifierApplier, "class tolva::orx::logic::BonusIntensifierApplier");
TOLVA_READABLE_NAME(tolva::orx::logic::BonusWildBall, "class tolva::orx::logic::BonusWildBall");
// This is logic::BonusSlowing, not the speed-changer state of the same name in the nested
// speed_changer namespace. BonusGoBack and BonusStop have such namesakes too, which the full
// qualification keeps apart.
TOLVA_READABLE_NAME(tolva::orx::logic::BonusSlowing, "class tolva::orx::logic::BonusSlowing");
TOLVA_READABLE_NAME(tolva::orx::logic::BonusGoBack, "class tolva::orx::logic::BonusGoBack");
TOLVA_READABLE_NAME(tolva::orx::logic::BonusStop, "class tolva::orx::logic::BonusStop");
TOLVA_READABLE_NAME(tolva::orx::logic::BonusBomb, "class tolva::orx::logic::BonusBomb");
TOLVA_READABLE_NAME(tolva::orx::logic::BonusLightning, "class tolva::orx::logic::BonusLightning");
TOLVA_READABLE_NAME(tolva::orx::logic::BonusColorBomb, "class tolva::orx::logic::BonusColorBomb");
TOLVA_READABLE_NAME(tolva::orx::logic::BonusPullIn, "class tolva::orx::logic::BonusPullIn");
TOLVA_READABLE_NAME(tolva::orx::logic::BonusIntensifier, "class tolva::orx::logic::BonusIntensifier");
TOLVA_READABLE_NAME(tolva::orx::logic::BonusProgress, "class tolva::orx::logic::BonusProgress");
TOLVA_READABLE_NAME(tolva::orx::logic::BonusJewel, "class tolva::orx::logic::BonusJewel");
TOLVA_READABLE_NAME(tolva::orx::logic::BonusCoin, "class tolva::orx::logic::BonusCoin");
TOLVA_READABLE_NAME(tolva::orx::logic::BonusLetter, "class tolva::orx::logic::BonusLetter");
TOLVA_READABLE_NAME(tolva::orx::logic::BonusAimingHit, "class tolva::orx::logic::BonusAimingHit");
TOLVA_READABLE_NAME(tolva::orx::logic::BonusSequenceAcceleration, "class tolva::orx::logic::BonusSequenceAcceleration");
// Door has no include of its own name either, so removing a header above can break this entry.
TOLVA_READABLE_NAME(tolva::orx::logic::Door, "class tolva::orx::logic::Door");
TOLVA_READABLE_NAME(tolva::orx::logic::Lift, "class tolva::orx::logic::Lift");
// Base classes have no factory; their names stand only for an empty pointer of their type.
TOLVA_READABLE_NAME(tolva::orx::logic::BonusBase, "class tolva::orx::logic::BonusBase");
TOLVA_READABLE_NAME(tolva::orx::logic::BonusFall, "class tolva::orx::logic::BonusFall");
TOLVA_READABLE_NAME(tolva::orx::logic::BonusWord, "class tolva::orx::logic::BonusWord");
