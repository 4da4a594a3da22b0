#pragma once
// A link of its own for the tests across a faulty network: two network namespaces made for
// the test, joined by a veth pair with private addresses (the simulator's side 10.213.0.1/30,
// the slave's 10.213.0.2/30), and nftables rules in the slave's namespace that cut the link
// both ways and lift the cut. Both ends of the pair are made inside the namespaces: nothing
// of the host's own interfaces, routes or rules is touched, and every program of the test
// runs inside one of them. The namespaces, and every process still inside them, go with the
// object; namespaces that a killed test of this kind left behind are removed when the next
// one starts. Needs root, the ip command and nft (Linux only).
#include <QString>
#include <QStringList>

namespace marvex::test {

class LinkedNamespaces {
public:
    static constexpr const char* kSimulatorAddress = "10.213.0.1";
    static constexpr const char* kSlaveAddress = "10.213.0.2";

    // Makes the namespaces and the link; unavailable() tells why when they cannot be made.
    LinkedNamespaces();
    ~LinkedNamespaces();
    LinkedNamespaces(const LinkedNamespaces&) = delete;
    LinkedNamespaces& operator=(const LinkedNamespaces&) = delete;

    // Why the link could not be made (not root, a command missing, no namespaces or no
    // nftables in this kernel); empty when it is up.
    const QString& unavailable() const { return unavailable_; }

    // The program and its arguments as run inside the simulator's or the slave's namespace:
    // the command line for QProcess (the ip command, then these).
    QStringList inSimulator(const QString& program, const QStringList& arguments) const;
    QStringList inSlave(const QString& program, const QStringList& arguments) const;

    // Drops every packet on the slave's end of the link, both ways; lift() removes the rule.
    // Empty, or what the command said when it failed.
    QString cut() const;
    QString lift() const;

private:
    QString made();
    void remove() const;

    QString simulator_;
    QString slave_;
    QString unavailable_;
};

} // namespace marvex::test
