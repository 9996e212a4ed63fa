#pragma once
// Which window classes this build can open, and how to make one. The
// launchers of the Device menu look windows up here by class name; a class
// that is not registered leaves its menu items disabled.

#include <QString>

#include <functional>
#include <map>

class Host;
class QWidget;

class WindowRegistry {
public:
    using Factory = std::function<QWidget*(Host& host)>;

    void add(const QString& windowClass, Factory factory) { m_factories[windowClass] = std::move(factory); }
    bool has(const QString& windowClass) const { return m_factories.count(windowClass) != 0; }
    const Factory* find(const QString& windowClass) const
    {
        const auto it = m_factories.find(windowClass);
        return it == m_factories.end() ? nullptr : &it->second;
    }

private:
    std::map<QString, Factory> m_factories;
};
