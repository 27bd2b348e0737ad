// The dialect a real install takes: the built-in factory maker, driven by the shipped
// "dict.json" and the dongle found through its "SerialPortName" filters.
#include "LinkTestSupport.h"

#include "AidLink/BLE/BleAT1Factory.h"
#include "AidLink/BLE/BleAT2Factory.h"
#include "AidLink/BLE/BleWiredFactory.h"

#include <memory>
#include <typeinfo>

namespace LinkTest {
namespace {

using SerialPort::BleFactory;

// Replaces the fixture's dictionary with the one from the configuration directory and leaves the
// factory maker as the base fixture set it up.
class DefaultDialectTest : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        // Runs after the base set-up, which may have put a dictionary there already; without
        // overwrite_existing the copy would throw on it.
        fs::copy_file(fs::path(VARNELO_CONF) / "dict.json", root_ / "conf" / "dict.json",
                      fs::copy_options::overwrite_existing);
        // The file was copied directly on disk, so a forced read is needed to bring it into the
        // settings.
        DataHelper::getInstance().load(true);
    }
};

TEST_F(DefaultDialectTest, TheBuiltInMakerMakesEachTypesFactory) {
    const struct {
        int type;
        const std::type_info& made;
    } cases[] = {
        {SerialPort::BleConnType::wired, typeid(SerialPort::BleWiredFactory)},
        {SerialPort::BleConnType::at1, typeid(SerialPort::BleAT1Factory)},
        {SerialPort::BleConnType::at2, typeid(SerialPort::BleAT2Factory)},
    };
    for (const auto& c : cases) {
        // The test takes ownership of each factory that make returns.
        std::unique_ptr<BleFactory> factory(SerialPort::BleFactoryMaker::make(c.type));
        ASSERT_NE(factory, nullptr) << c.type;
        const BleFactory& made = *factory;
        // Applied to a reference to a polymorphic object, typeid gives the type actually created,
        // not BleFactory.
        EXPECT_EQ(typeid(made), c.made) << c.type;
    }
    // Types on either side of the range 0 to 2 give null instead of some default factory.
    EXPECT_EQ(SerialPort::BleFactoryMaker::make(3), nullptr);
    EXPECT_EQ(SerialPort::BleFactoryMaker::make(-1), nullptr);
}

TEST_F(DefaultDialectTest, TheShippedSettingsPickTheSecondDialect) {
    EXPECT_EQ(DataHelper::getInstance().getBleVersionInfo(), 2);
    // The pair has to outlive the lookup, since its path is what the port list offers.
    PtyPair at2;
    setPorts({{"Dongle Emulator AT2 (pts/71)", at2.path()}});
    BleFactory* factory = BleFactory::GetInstance();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(typeid(*factory), typeid(SerialPort::BleAT2Factory));
    EXPECT_EQ(factory->getConnType(), 2);
}

TEST_F(DefaultDialectTest, AFirstDialectDongleAloneIsTakenInItsOwnDialect) {
    PtyPair at1;
    setPorts({{"Dongle Emulator AT1 (pts/72)", at1.path()}});
    BleFactory* factory = BleFactory::GetInstance();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(typeid(*factory), typeid(SerialPort::BleAT1Factory));
    // The settings still ask for type 2, but the dongle that was found decides, so the factory
    // reports 1.
    EXPECT_EQ(factory->getConnType(), 1);
}

} // namespace
} // namespace LinkTest
