#pragma once

#include "markers/GunRecords.h"
#include "markers/ShipData.h"

namespace hf {

// The ship data's gun table (the GUN blocks of the SHP file) as the marker code reads and
// changes it: the firing arcs' limits and bound objects, a slave's limits taken from its
// master, and the blank records the MEX reader makes for gun markers the ship data lacks.
class ShipDataGuns : public GunRecords {
public:
    explicit ShipDataGuns(ShipData *data = nullptr)
        : data_(data)
    {}
    void bind(ShipData &data) { data_ = &data; }

    int count() const override { return data_ ? data_->nShpGunRecords() : 0; }
    int blocksRead() const override { return data_ ? data_->nShpGuns() : 0; }
    GunArcRecord get(int gun) const override;
    void setLimits(int gun, float minTurn, float maxTurn, float minDeclination,
                   float maxDeclination) override;
    void replaceWithTwoBlank() override;
    void appendBlank() override;

private:
    ShpGun &at(int gun) const;

    ShipData *data_;
};

} // namespace hf
