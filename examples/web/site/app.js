// Fetches the stations from the server and fills the table; marks the
// page ready once it has, so a test can wait for it.
"use strict";

async function showStations() {
  const status = document.getElementById("status");
  try {
    const response = await fetch("stations.json");
    if (!response.ok)
      throw new Error("HTTP " + response.status);
    const data = await response.json();
    const body = document.querySelector("#stations tbody");
    for (const station of data.stations) {
      const row = document.createElement("tr");
      for (const [value, number] of [[station.name, false], [station.elevation, true], [station.mean.toFixed(2), true]]) {
        const cell = document.createElement("td");
        cell.textContent = value;
        if (number)
          cell.className = "number";
        row.appendChild(cell);
      }
      body.appendChild(row);
    }
    status.textContent = data.stations.length + " stations, " + data.readings + " readings.";
    document.body.dataset.ready = "true";
  } catch (error) {
    status.textContent = "Could not load the stations: " + error.message;
    status.className = "failed";
  }
}

showStations();
